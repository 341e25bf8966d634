/*
 * Writes the active scene's index into the preferences when the script starts, replacing the index
 * an earlier scene stored there.
 */
#include "progress/SaveScene.h"

#include "platform/PrefsStore.h"
#include "platform/TypeBuilder.h"
#include "platform/World.h"

namespace casework {

CASEWORK_REGISTER(SaveScene)

void SaveScene::describe(TypeBuilder<SaveScene>& t) {
    t.summary("Records this scene's build index under \"saveScene\" as the place to resume from.");
}

void SaveScene::onStart() {
    world().prefs().setInt("saveScene", world().activeSceneIndex());
}

} // namespace casework
