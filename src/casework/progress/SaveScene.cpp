/*
 * Overwrites the stored resume index whenever a scene holding this script starts, so
 * SceneSaveLoader later opens the last such scene, or scene 1 if the index is 0.
 */
#include "casework/progress/SaveScene.h"

#include "casework/engine/core/TypeBuilder.h"
#include "casework/engine/core/World.h"
#include "casework/engine/store/PrefsStore.h"
#include "casework/progress/PrefsKeys.h"

namespace casework {

CASEWORK_REGISTER(SaveScene)

void SaveScene::describe(TypeBuilder<SaveScene>& t) {
    t.summary("Records this scene's build index under \"saveScene\" as the place to resume from.");
}

void SaveScene::onStart() {
    world().prefs().setInt(prefkeys::kSaveScene, world().activeSceneIndex());
}

} // namespace casework
