#include "casework/services/MyTimer.h"

#include "casework/engine/core/StaticState.h"
#include "casework/engine/core/TypeBuilder.h"
#include "casework/engine/core/World.h"

namespace casework {

CASEWORK_REGISTER(MyTimer)

// Start values: the declaration below.
float MyTimer::Timer;
bool MyTimer::Finished;

namespace {
[[maybe_unused]] const StaticState::Statics& statics = StaticState::declare("MyTimer")
                                                           .value("Timer", MyTimer::Timer, 0.0f)
                                                           .value("Finished", MyTimer::Finished, false);
} // namespace

void MyTimer::describe(TypeBuilder<MyTimer>& t) {
    t.summary("Ad pacing timer: counts game time since the last advertisement; ready after 30 seconds.");
    t.operation("Tick", &MyTimer::Tick);
}

void MyTimer::Tick(float val) {
    if (!Finished) Timer += val;
}

void MyTimer::Reset() {
    Timer = 0.0f;
}

void MyTimer::onStart() {
    // The count is of tagged objects: a timer carried over from an earlier scene makes this copy go.
    if (world().findWithTag("Timer").size() == 1) {
        world().keepAcrossLoads(object());
        return;
    }
    // The copy that goes does no work in the frame before its destruction takes effect, or that frame
    // would be counted twice.
    setEnabled(false);
    world().destroy(object());
}

void MyTimer::onFrame() {
    if (!Finished) Timer += world().deltaTime();
    Finished = Timer >= kPacingSeconds;
}

} // namespace casework
