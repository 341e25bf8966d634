#pragma once
// InputManager: turns the touch screen into three signals, each carrying the tracked touch's screen
// position (x, y in pixels, z = 0). The tracked touch is the first of the current touches, decided afresh
// every frame; every other touch is ignored. Each frame raises at most one signal.

#include "casework/engine/core/SceneScript.h"
#include "casework/engine/core/Signal.h"

#include <glm/glm.hpp>

namespace casework {

class InputManager : public SceneScript {
    CASEWORK_TYPE(InputManager, SceneScript)

public:
    Signal<glm::vec3> OnStartTouch; ///< the tracked touch began this frame
    Signal<glm::vec3> OnTouch;      ///< the tracked touch moved or rests on the screen
    Signal<glm::vec3> OnEndTouch;   ///< the tracked touch ended or was cancelled
    /// Selects the touch screen as the source; set when the script is created.
    bool _isMobile = false;

    static void describe(TypeBuilder<InputManager>& t);

protected:
    void onCreate() override { _isMobile = true; }
    void onFrame() override;
};

} // namespace casework
