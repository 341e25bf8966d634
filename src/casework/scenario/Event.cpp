#include "casework/scenario/Event.h"

#include "casework/engine/core/TypeBuilder.h"

namespace casework {

CASEWORK_REGISTER(Event)

void Event::describe(TypeBuilder<Event>& t) {
    t.summary("A scenario step: raises OnEndEvent when it has finished.");
    t.operation("EndEvent", &Event::EndEvent);
    // Listed with every step (dialogue runners and mini-games alike): a host that plays by intent asks which
    // dialogue plays or which mini-game runs before every frame, without a walk over the scene.
    t.trackLive();
}

void Event::EndEvent() {
    OnEndEvent.raise();
}

} // namespace casework
