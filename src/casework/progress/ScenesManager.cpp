#include "casework/progress/ScenesManager.h"

#include "casework/engine/core/StaticState.h"
#include "casework/engine/core/TypeBuilder.h"
#include "casework/engine/core/World.h"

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
} // namespace

void ScenesManager::describe(TypeBuilder<ScenesManager>& t) {
    t.summary(
        "Routing of this scene: the next level and the additional scene, copied before the first frame.");
    t.authored("NextLevel", &ScenesManager::NextLevel, "name of the scene that follows this level");
    t.authored("AdditionalSceneId", &ScenesManager::AdditionalSceneId,
               "name of the additional scene played between levels");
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
