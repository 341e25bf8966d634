// The world's input phase: clicks queued on buttons, dispatched once per frame. Defined beside the button
// rather than in World.cpp so that the engine core names UiButton only by declaration (core never includes
// the ui folder; see the dependency rules in docs/engine.md).

#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/World.h"
#include "casework/engine/core/WorldObserver.h"
#include "casework/engine/ui/UiButton.h"

namespace casework {

void World::dispatchInput() {
    if (pendingClicks_.empty()) return;
    clicksInFlight_.swap(pendingClicks_);
    for (const Ref<UiButton>& b : clicksInFlight_) {
        const bool accepted = b.present() && b->object().activeInHierarchy() && b->interactable;
        if (observer_ && b.isSet()) observer_->buttonClicked(b->object(), accepted);
        if (accepted) b->click();
    }
    clicksInFlight_.clear();
}

void World::queueClick(UiButton& button) {
    pendingClicks_.push_back(Ref<UiButton>(&button));
}

} // namespace casework
