#pragma once
// SaveScene: records the scene it sits in as the place to resume from ("saveScene" = the active scene's
// build index), before its first frame.

#include "casework/engine/core/SceneScript.h"

namespace casework {

class SaveScene : public SceneScript {
    CASEWORK_TYPE(SaveScene, SceneScript)

public:
    static void describe(TypeBuilder<SaveScene>& t);

protected:
    void onStart() override;
};

} // namespace casework
