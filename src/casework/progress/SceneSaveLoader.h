#pragma once
// SceneSaveLoader: sits in the boot scene and opens the recorded scene. When created it turns a stored 0
// (fresh install, or a SaveScene in the boot scene) into 1, the scene after the boot scene; before its
// first frame it loads the stored build index. An index that no scene has gives an error line and the game
// stays in the boot scene.

#include "casework/engine/core/SceneScript.h"

namespace casework {

class SceneSaveLoader : public SceneScript {
    CASEWORK_TYPE(SceneSaveLoader, SceneScript)

public:
    static void describe(TypeBuilder<SceneSaveLoader>& t);

protected:
    void onCreate() override;
    void onStart() override;
};

} // namespace casework
