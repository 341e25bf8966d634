/*
 * Collects one describer per class name and runs them on demand, so a dump shows the values of
 * that moment, and builds the text by which dumps name objects and references.
 */
#include "casework/engine/core/StaticInspector.h"

#include "casework/engine/core/Component.h"
#include "casework/engine/core/SceneObject.h"

#include <map>

namespace casework {
namespace {
// Built on first use, because classes register during static initialisation, whose order across
// .cpp files is not fixed.
std::map<std::string, StaticInspector::Describe>& describers() {
    static std::map<std::string, StaticInspector::Describe> all;
    return all;
}
} // namespace

bool StaticInspector::add(std::string name, Describe describe) {
    return describers().emplace(std::move(name), std::move(describe)).second;
}

std::vector<std::pair<std::string, Json>> StaticInspector::describeAll() {
    std::vector<std::pair<std::string, Json>> out;
    for (const auto& [name, describe] : describers())
        out.emplace_back(name, describe());
    return out;
}

std::string StaticInspector::pathOf(const SceneObject& object) {
    return (object.isTemplate() ? "template " : "") +
           (object.destroyed() ? object.lastPath() : object.indexedPath());
}

// A destroyed object last at "Panel", referenced through its Timer, gives "Panel#Timer
// (destroyed)".
Json StaticInspector::reference(const RefBase& ref) {
    if (!ref.isSet()) return nullptr;
    std::string text = pathOf(*ref.owner());
    if (const Component* c = ref.component()) text += "#" + c->type().name;
    if (!ref.present()) text += " (destroyed)";
    return text;
}

} // namespace casework
