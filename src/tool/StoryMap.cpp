#include "tool/StoryMap.h"

#include "casework/loader/Game.h"
#include "casework/loader/SceneReader.h"
#include "tool/CoverageRecorder.h"
#include "tool/WrittenBindings.h"

#include <algorithm>
#include <map>
#include <set>

namespace casework {
namespace {

// What each script declares it can reach (its type's story traits), keyed as coverage files key it.
void addItems(const Component& c, SceneStory& out) {
    for (ReachableItem& item : reachableItems(c))
        out.items.push_back({coverageKey(c, item.item),
                             storyKinds()[static_cast<std::size_t>(item.kind)].name, std::move(item.label),
                             std::move(item.never)});
}

// The operations the callback lists of `c` call ("SetAdditionalScene" for "LevlEvent.SetAdditionalScene").
void addCalls(const Component& c, std::set<std::string>& out) {
    struct NoTargets : WriteContext {
        Json reference(const RefBase&) override { return nullptr; }
    } writer;
    forEachWrittenBinding(c, writer, [&](const Json& binding, const std::string&) {
        const std::string call = binding["call"].get<std::string>();
        out.insert(call.substr(call.find('.') + 1));
    });
}

// A route listed twice (a scene whose next level is also its additional scene) may be taken if either may.
void addRoute(std::vector<StoryRoute>& routes, std::map<std::string, std::vector<std::string>>& opens,
              const std::string& key, RouteOut route) {
    auto same = std::find_if(routes.begin(), routes.end(), [&](const StoryRoute& r) { return r.key == key; });
    if (same == routes.end()) {
        routes.push_back({key, std::move(route.never)});
    } else if (route.never.empty()) {
        same->never.clear();
    }
    auto& ops = opens[key];
    ops.insert(ops.end(), route.opens.begin(), route.opens.end());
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
    std::map<std::string, std::vector<std::string>> opens; // per route, the operations that could open it
    std::set<std::string> called;                          // every operation a callback list calls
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
                    for (RouteOut& route : routesOut(*c)) {
                        const std::string key = routeKey(scene.name, route.to);
                        addRoute(map.routes, opens, key, std::move(route));
                    }
                }
            }
            for (const auto& node : model.objects)
                for (std::size_t i = 0; i < node->components.size(); ++i)
                    if (const Component* c = reader.built(*node, i)) addCalls(*c, called);
        });
    }
    // A route said never to be taken is open after all when some callback list of the game calls an
    // operation that could open it.
    for (StoryRoute& route : map.routes) {
        const std::vector<std::string>& ops = opens[route.key];
        if (std::any_of(ops.begin(), ops.end(), [&](const std::string& op) { return called.contains(op); }))
            route.never.clear();
    }
    return map;
}

} // namespace casework
