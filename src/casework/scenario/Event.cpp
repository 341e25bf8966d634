/*
 * Ends a scenario step by raising one signal; the subscribers decide what follows, and no state is
 * kept here.
 */
#include "casework/scenario/Event.h"

#include "casework/engine/core/TypeBuilder.h"

namespace casework {

CASEWORK_REGISTER(Event)

void Event::describe(TypeBuilder<Event>& t) {
    t.summary("A scenario step: raises OnEndEvent when it has finished.");
    t.operation("EndEvent", &Event::EndEvent);
}

void Event::EndEvent() {
    OnEndEvent.raise();
}

} // namespace casework
