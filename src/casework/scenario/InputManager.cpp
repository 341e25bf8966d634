/*
 * Polls the first touch once per frame and turns its phase into one of three signals, keeping no
 * touch state between frames.
 */
#include "casework/scenario/InputManager.h"

#include "casework/engine/core/TypeBuilder.h"
#include "casework/engine/core/World.h"

namespace casework {

CASEWORK_REGISTER(InputManager)

void InputManager::describe(TypeBuilder<InputManager>& t) {
    t.summary("Broadcasts the first touch's start, hold and end as signals.");
    t.runtime("_isMobile", &InputManager::_isMobile);
}

void InputManager::onFrame() {
    if (!_isMobile) return;
    const TouchInput& input = world().touches();
    // Guards touch(0) below; a frame without touches raises nothing, not even an end signal.
    if (input.touchCount() == 0) return;
    const Touch& touch = input.touch(0);
    const glm::vec3 position{touch.position.x, touch.position.y, 0.0f};
    switch (touch.phase) {
    case TouchPhase::Began:
        OnStartTouch.raise(position);
        break;
    // The finger is down in both phases, so a held touch raises OnTouch every frame even when it
    // does not move.
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
        OnTouch.raise(position);
        break;
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
        OnEndTouch.raise(position);
        break;
    }
}

} // namespace casework
