#include "casework/progress/SceneSaveLoader.h"

#include "casework/engine/core/TypeBuilder.h"
#include "casework/engine/core/World.h"
#include "casework/engine/store/PrefsStore.h"
#include "casework/progress/PrefsKeys.h"

namespace casework {

CASEWORK_REGISTER(SceneSaveLoader)

namespace {
/// The scene after the boot scene: where a fresh install starts.
constexpr int kFirstLevelIndex = 1;
} // namespace

void SceneSaveLoader::describe(TypeBuilder<SceneSaveLoader>& t) {
    t.summary("Boot scene: opens the scene recorded under \"saveScene\" (build index 1 at first launch).");
}

void SceneSaveLoader::onCreate() {
    PrefsStore& prefs = world().prefs();
    if (prefs.getInt(prefkeys::kSaveScene, 0) == 0) prefs.setInt(prefkeys::kSaveScene, kFirstLevelIndex);
}

// The engine's loader logs an index that no scene has and keeps the game in the boot scene.
void SceneSaveLoader::onStart() {
    world().loadScene(world().prefs().getInt(prefkeys::kSaveScene, 0));
}

} // namespace casework
