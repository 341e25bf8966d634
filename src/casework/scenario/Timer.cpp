/*
 * Counts a copy of TimeWait down in fixed steps and invokes the callback list once, with enable as
 * the latch.
 */
#include "casework/scenario/Timer.h"

#include "casework/engine/core/TypeBuilder.h"
#include "casework/engine/core/World.h"

namespace casework {

CASEWORK_REGISTER(Timer)

void Timer::describe(TypeBuilder<Timer>& t) {
    t.summary("Fires a callback list once, a set time after its first frame.");
    t.authored("TimeWait", &Timer::TimeWait, "seconds from the first frame to the callbacks")
        .authored("OnEndTimer", &Timer::OnEndTimer, "called once when the wait is over");
    t.runtime("Wait", &Timer::Wait).runtime("enable", &Timer::enable);
}

void Timer::onStart() {
    Wait = TimeWait;
    enable = true;
}

void Timer::onFixedStep() {
    Wait -= world().deltaTime();
    // With a TimeWait of 1 s and steps of 0.25 s, the fourth step reaches 0 and fires. Wait keeps
    // falling afterwards; enable alone prevents a second call.
    if (Wait > 0.0f || !enable) return;
    OnEndTimer.invoke();
    enable = false;
}

} // namespace casework
