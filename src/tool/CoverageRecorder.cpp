/*
 * Collects what scripts report under the scene active at that moment, and emits sorted,
 * duplicate-free JSON, since everything is held in sets and maps.
 */
#include "tool/CoverageRecorder.h"

#include "casework/engine/core/SceneScript.h"
#include "casework/engine/core/World.h"

namespace casework {

std::string coverageKey(const Component& script, std::string_view item) {
    return script.object().indexedPath() + "/" + script.type().name + " " + std::string(item);
}

std::string routeKey(std::string_view from, std::string_view to) {
    return std::string(from) + " -> " + std::string(to);
}

void CoverageRecorder::sceneLoaded(std::string_view name, int) {
    // The first load has no predecessor and adds no route; reloading Level1 adds "Level1 ->
    // Level1".
    if (!scene_.empty()) routes_.insert(routeKey(scene_, name));
    scene_ = name;
    // Indexing creates an empty set, so a scene where nothing was reached still appears.
    scenes_[scene_];
}

void CoverageRecorder::reached(const SceneScript& script, std::string_view item) {
    if (!item.empty()) scenes_[script.world().activeSceneName()].insert(coverageKey(script, item));
}

Json CoverageRecorder::json(const std::string& game) const {
    Json scenes = Json::object();
    for (const auto& [name, items] : scenes_)
        scenes[name] = Json(items);
    return {{"game", game}, {"scenes", scenes}, {"routes", Json(routes_)}};
}

} // namespace casework
