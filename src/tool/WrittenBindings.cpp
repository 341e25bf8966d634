/*
 * Writes each authored field of a script to JSON and searches that JSON depth first for callback
 * bindings.
 */
#include "tool/WrittenBindings.h"

#include "casework/engine/core/Component.h"

namespace casework {
namespace {

void walk(const Json& j, const std::string& field,
          const std::function<void(const Json&, const std::string&)>& visit) {
    // A match ends the descent, so an object inside a binding's own argument is not reported.
    if (j.is_object() && j.contains("call") && j.contains("target") && j["call"].is_string()) {
        visit(j, field);
        return;
    }
    if (j.is_object() || j.is_array())
        for (const auto& [key, value] : j.items())
            walk(value, field, visit);
}

} // namespace

void forEachWrittenBinding(const Component& script, WriteContext& writer,
                           const std::function<void(const Json& binding, const std::string& field)>& visit) {
    // The flag stays set on the caller's writer afterwards.
    writer.structureOnly = true;
    script.type().forEachField([&](const FieldInfo& f) {
        if (f.authored) walk(f.write(&script, writer), f.name, visit);
    });
}

} // namespace casework
