#pragma once
// TapToContinue: a tap-anywhere overlay. While enabled it listens to every touch signal of the scene's
// InputManager; the first one of any kind (a new tap, or a finger already resting on the screen) invokes
// OnTap and then deactivates the overlay's own object, which unsubscribes it. Activating the object again
// arms it again.

#include "casework/engine/core/CallbackList.h"
#include "casework/engine/core/Ref.h"
#include "casework/engine/core/SceneScript.h"
#include "casework/scenario/InputManager.h"
#include "casework/scenario/RequiredReference.h"

#include <glm/glm.hpp>

namespace casework {

class TapToContinue : public SceneScript {
    CASEWORK_TYPE(TapToContinue, SceneScript)

public:
    /// Authored: the source of touches. Must be set; without it the overlay reports the fault once and
    /// never dismisses itself.
    Ref<casework::InputManager> InputManager;
    /// Authored: invoked on the dismissing touch, while the overlay is still active.
    CallbackList OnTap;

    static void describe(TypeBuilder<TapToContinue>& t);

protected:
    void onEnable() override;
    void onDisable() override;

private:
    /// The touch handler; the position is not used.
    void Disable(glm::vec3 position);
    RequiredReference inputRequired_;
};

} // namespace casework
