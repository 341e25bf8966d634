#include "casework/scenario/TapToContinue.h"

#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/TypeBuilder.h"

namespace casework {

CASEWORK_REGISTER(TapToContinue)

void TapToContinue::describe(TypeBuilder<TapToContinue>& t) {
    t.summary("Dismisses its own object on the first touch, after invoking OnTap.");
    t.authored("InputManager", &TapToContinue::InputManager, "the scene's touch source")
        .authored("OnTap", &TapToContinue::OnTap, "called on the touch that dismisses the overlay");
    t.trackLive(); // a host that plays by itself looks for a waiting overlay
}

void TapToContinue::onEnable() {
    if (!inputRequired_.check(InputManager, *this, "InputManager")) return;
    InputManager->OnStartTouch.subscribe<&TapToContinue::Disable>(this);
    InputManager->OnTouch.subscribe<&TapToContinue::Disable>(this);
    InputManager->OnEndTouch.subscribe<&TapToContinue::Disable>(this);
}

void TapToContinue::onDisable() {
    // A destroyed manager's memory is kept alive by the reference, so unsubscribing from it stays safe;
    // a subscription that was never made is simply not found.
    if (!InputManager.isSet()) return;
    InputManager->OnStartTouch.unsubscribe<&TapToContinue::Disable>(this);
    InputManager->OnTouch.unsubscribe<&TapToContinue::Disable>(this);
    InputManager->OnEndTouch.unsubscribe<&TapToContinue::Disable>(this);
}

void TapToContinue::Disable(glm::vec3) {
    OnTap.invoke();
    object().setActive(false);
}

} // namespace casework
