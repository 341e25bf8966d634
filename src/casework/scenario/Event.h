#pragma once
// Event: the scenario step. Every step (dialogue runner, mini-games, meter, path mover, audio and
// advertisement steps) derives from it and calls EndEvent when it has finished.

#include "casework/engine/core/SceneScript.h"
#include "casework/engine/core/Signal.h"

namespace casework {

class Event : public SceneScript {
    CASEWORK_TYPE(Event, SceneScript)

public:
    /// Raised when the step has finished. The scenario runner subscribes its end handler here; the
    /// dialogue runner subscribes gated dialogues here.
    Signal<> OnEndEvent;

    /// Raises OnEndEvent (nothing happens without subscribers). Bindable in callback lists.
    virtual void EndEvent();

    static void describe(TypeBuilder<Event>& t);
};

} // namespace casework
