/*
 * Reports assets whose name turns up in none of the scanned strings. scan() is called per scene
 * and adds to two collections that last across calls, the strings used and the assets defined;
 * findings() compares them, so it is meaningful only after the last scene. Matching is by plain
 * string equality, so a component text that happens to equal an asset's name counts as a use.
 */
#include "casework/lint/UnusedAssets.h"

#include "casework/lint/LintRules.h"
#include "casework/loader/SceneModel.h"

#include <fmt/format.h>

namespace casework {
namespace {

// Every string value below `j` ("name#Type" counts as "name").
template <class F>
void forEachString(const Json& j, F&& f) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        f(s.substr(0, s.find('#')));
    } else if (j.is_structured()) {
        for (const Json& v : j)
            forEachString(v, f);
    }
}

const bool registered = [] {
    LintRules::code({"CW502", "unused-asset", "an asset that no scene of the game uses"});
    return true;
}();

} // namespace

// Keeps the raw pointer of each asset, so the scanned models have to stay alive until findings()
// has run.
void UnusedAssets::scan(const SceneModel& scene) {
    auto use = [&](const std::string& s) { used_.insert(s); };
    for (const auto& node : scene.objects)
        for (const ComponentNode& c : node->components)
            forEachString(*c.json, use);
    for (const auto& asset : scene.assets) {
        for (const auto& [key, value] : asset->json->items())
            if (key != "type") forEachString(value, use);
        const SourcePosition at = asset->file->positionOf(asset->json);
        // The place of definition is the key, so an asset met through several scenes is listed
        // once.
        defined_.try_emplace({asset->file->name, {at.line, at.column}}, asset.get());
    }
}

std::vector<Finding> UnusedAssets::findings() const {
    std::vector<Finding> out;
    for (const auto& [place, asset] : defined_) {
        if (used_.contains(asset->name)) continue;
        Finding f;
        f.code = "CW502";
        f.file = place.first;
        f.at = {place.second.first, place.second.second};
        f.path = "assets/" + asset->name;
        f.message = fmt::format("the {} \"{}\" is defined but nothing uses it",
                                asset->type ? asset->type->name : std::string("asset"), asset->name);
        f.hint = "remove it, or refer to it by name";
        out.push_back(std::move(f));
    }
    return out;
}

} // namespace casework
