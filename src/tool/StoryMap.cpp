#include "tool/StoryMap.h"

#include "casework/loader/Game.h"
#include "casework/loader/SceneReader.h"
#include "casework/progress/ScenesManager.h"
#include "tool/CoverageRecorder.h"

namespace casework {
namespace {

// What each script declares it can reach (its type's story traits), keyed as coverage files key it.
void addItems(const Component& c, SceneStory& out) {
    for (ReachableItem& item : reachableItems(c))
        out.items.push_back({coverageKey(c, item.item),
                             storyKinds()[static_cast<std::size_t>(item.kind)].name, std::move(item.label)});
}

} // namespace

const std::vector<StoryKind>& storyKinds() {
    // In the order of StoryItemKind.
    static const std::vector<StoryKind> kinds = {{"entry", "entries"},
                                                 {"dialogue", "dialogues"},
                                                 {"speech", "speeches"},
                                                 {"answer", "answers"},
                                                 {"outcome", "outcomes"}};
    return kinds;
}

StoryMap StoryMap::of(const Game& game) {
    StoryMap map;
    for (int index = 0; index < static_cast<int>(game.sceneNames().size()); ++index) {
        SceneStory& scene = map.scenes.emplace_back();
        scene.name = game.sceneNames()[static_cast<std::size_t>(index)];
        game.inspect(index, [&](const SceneModel& model, const SceneReader& reader) {
            for (const auto& node : model.objects) {
                if (node->isTemplate) continue;
                for (std::size_t i = 0; i < node->components.size(); ++i) {
                    const Component* c = reader.built(*node, i);
                    if (!c) continue;
                    addItems(*c, scene);
                    if (!c->is<ScenesManager>()) continue;
                    const auto& routing = static_cast<const ScenesManager&>(*c);
                    for (const std::string& to : {routing.NextLevel, routing.AdditionalSceneId})
                        if (!to.empty()) map.routes.push_back(routeKey(scene.name, to));
                }
            }
        });
    }
    return map;
}

} // namespace casework
