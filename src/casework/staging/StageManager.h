#pragma once
// StageManager: keeps parts of a scene (stages) resettable. When created it takes a hidden copy of each
// stage object as it is at that moment; ReloadSettings throws the live stage object away and puts a fresh
// copy of the hidden one where the thrown-away object stood.
//
// The hidden copies stand inactive at the top level of the scene and are never shown. They are made
// without running their scripts at all (no creation, enabling or disabling calls), so a stage's scripts
// only ever run in the live copies, and each reset starts them fresh.

#include "casework/engine/core/Ref.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/SceneScript.h"

#include <vector>

namespace casework {

template <class R>
class RecordBuilder;

class StageManager : public SceneScript {
    CASEWORK_TYPE(StageManager, SceneScript)

public:
    /// One stage.
    struct StageSettings {
        Ref<SceneObject> Prefab; ///< authored: the live stage object; replaced by each reset
        Ref<SceneObject> prefab; ///< runtime: the hidden copy taken when the manager was created
        static void describe(RecordBuilder<StageSettings>& r);
    };

    std::vector<StageSettings> Stages; ///< authored

    /// Resets stage `Index`: destroys its live object (at the end of the frame) and makes a fresh, active,
    /// top-level copy of the hidden one at the destroyed object's world position and rotation, which
    /// becomes the live object. An index outside Stages changes nothing.
    void ReloadSettings(int Index);

    static void describe(TypeBuilder<StageManager>& t);

protected:
    void onCreate() override;

private:
    /// A top-level, inactive copy of `source` at its world placement whose scripts have not run.
    SceneObject& hiddenCopy(const SceneObject& source);
};

} // namespace casework
