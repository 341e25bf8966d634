#include "casework/progress/ScenesManager.h"

#include "casework/engine/core/StaticState.h"
#include "casework/engine/core/TypeBuilder.h"
#include "casework/engine/core/World.h"
#include "casework/progress/StatisticsEventSystem.h"

#include <fmt/format.h>

namespace casework {

CASEWORK_REGISTER(ScenesManager)

Ref<ScenesManager> ScenesManager::scenesManager;
std::optional<std::string> ScenesManager::nextLevel;
std::optional<std::string> ScenesManager::additionalSceneId;

namespace {
[[maybe_unused]] const StaticState::Statics& statics =
    StaticState::declare("ScenesManager")
        .value("nextLevel", ScenesManager::nextLevel, std::nullopt)
        .value("additionalSceneId", ScenesManager::additionalSceneId, std::nullopt)
        .value("scenesManager", ScenesManager::scenesManager, nullptr);

/// Hands the target to the engine's loader, which logs a name outside the game's list of scenes and
/// leaves the game where it is. An absent target (no manager has run yet) is reported the same way.
void loadTarget(const std::optional<std::string>& target, const char* what) {
    World* world = World::current();
    if (!world) return;
    if (!target) {
        world->log().error(std::string("No ") + what +
                           " to load: no ScenesManager has run its first frame yet; the game stays here");
        return;
    }
    world->loadScene(*target);
}
// The level holders of `object` and the objects below it, inactive ones and templates too.
void collectHolders(const SceneObject& object, std::vector<const StatisticsEventSystem*>& out) {
    for (const StatisticsEventSystem* holder : object.getAll<StatisticsEventSystem>())
        out.push_back(holder);
    for (const Ref<SceneObject>& child : object.children())
        if (child) collectHolders(*child, out);
}

// Where a level of this scene goes when it is won. Its one level holder counts the scene at most once
// (LevlEvent::StartLevel counts a scene other than the one recorded; a reload makes a new holder from 0)
// unless a callback list calls AddLevelCount, so a threshold above 1 never sends a win to the additional
// scene; a threshold of 0 sends every win there while the switch stays on, which only SetAdditionalScene
// turns off. With no holder, or several, the tools are told nothing they could not check.
void routesOf(const ScenesManager& m, std::vector<RouteOut>& out) {
    std::vector<const StatisticsEventSystem*> holders;
    m.world().forEachRoot([&](const SceneObject& root) { collectHolders(root, holders); });
    const StatisticsEventSystem* holder = holders.size() == 1 ? holders.front() : nullptr;
    const int after = holder ? holder->InvokeAdditionalScene : 1;
    if (!m.NextLevel.empty()) {
        RouteOut next{m.NextLevel, "", {"SetAdditionalScene"}};
        if (after <= 0 && !m.AdditionalSceneId.empty())
            next.never = fmt::format("every win goes to the additional scene {} (InvokeAdditionalScene {})",
                                     m.AdditionalSceneId, after);
        out.push_back(std::move(next));
    }
    if (!m.AdditionalSceneId.empty()) {
        RouteOut additional{m.AdditionalSceneId, "", {"AddLevelCount"}};
        if (after > 1)
            additional.never = fmt::format(
                "the additional scene comes after {} counted levels (InvokeAdditionalScene) and one "
                "scene counts once",
                after);
        out.push_back(std::move(additional));
    }
}
} // namespace

void ScenesManager::describe(TypeBuilder<ScenesManager>& t) {
    t.summary(
        "Routing of this scene: the next level and the additional scene, copied before the first frame.");
    t.authored("NextLevel", &ScenesManager::NextLevel, "name of the scene that follows this level");
    t.authored("AdditionalSceneId", &ScenesManager::AdditionalSceneId,
               "name of the additional scene played between levels");
    t.routes(routesOf);
}

void ScenesManager::onCreate() {
    scenesManager = Ref<ScenesManager>(this);
}

void ScenesManager::onStart() {
    additionalSceneId = AdditionalSceneId;
    nextLevel = NextLevel;
}

void ScenesManager::GoLevel() {
    loadTarget(nextLevel, "next level");
}

void ScenesManager::GoAdditionalScene() {
    loadTarget(additionalSceneId, "additional scene");
}

} // namespace casework
