#pragma once
// Timer: fires a callback list once, a set time after the script's first frame.
//
// Counting runs in fixed steps and subtracts before it tests, so a TimeWait of d seconds with steps of t
// seconds fires at the max(1, ceil(d / t))-th fixed step. A disabled timer receives no fixed steps: its
// remaining time waits until it is enabled again. It never re-arms.

#include "casework/engine/core/CallbackList.h"
#include "casework/engine/core/SceneScript.h"

namespace casework {

class Timer : public SceneScript {
    CASEWORK_TYPE(Timer, SceneScript)

public:
    float TimeWait = 0.0f;   ///< authored: seconds from the first frame to the callback
    CallbackList OnEndTimer; ///< authored: invoked once when the time has run out
    float Wait = 0.0f;       ///< runtime: remaining seconds
    bool enable = false;     ///< runtime: true while the timer may still fire

    static void describe(TypeBuilder<Timer>& t);

protected:
    void onStart() override;
    void onFixedStep() override;
};

} // namespace casework
