// Steady-state frames allocate nothing: stepping scripts, raised signals, waiting tasks.
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/Signal.h"
#include "casework/engine/core/TypeBuilder.h"
#include "casework/engine/core/World.h"
#include "casework/host/AllocationCounter.h"

#include <gtest/gtest.h>

// Counts allocations over 200 frames of a world with 50 scripts and expects none. Each script
// raises a signal that it subscribes to itself, and runs two tasks that wait in endless loops.
CASEWORK_COUNT_ALLOCATIONS()

namespace casework {
namespace {

class Pulsing : public SceneScript {
    CASEWORK_TYPE(Pulsing, SceneScript)

public:
    Signal<int> tick;
    int sum = 0;
    void Add(int v) { sum += v; }
    // Has no end, so the task is still waiting and resuming throughout the measured frames.
    FrameTask everyStep() {
        for (;;)
            co_await waitForFixedStep();
    }
    FrameTask everyTenthSecond() {
        for (;;)
            co_await waitRealSeconds(0.1f);
    }
    static void describe(TypeBuilder<Pulsing>&) {}

protected:
    void onFrame() override { tick.raise(1); }
    void onFixedStep() override { tick.raise(2); }
};
CASEWORK_REGISTER(Pulsing)

TEST(Allocation, SteadyStateFramesAllocateNothing) {
    World world;
    for (int i = 0; i < 50; ++i) {
        auto* p = world.createObject("p").add<Pulsing>();
        p->tick.subscribe<&Pulsing::Add>(p);
        p->startTask(p->everyStep());
        p->startTask(p->everyTenthSecond());
    }
    for (int i = 0; i < 20; ++i)
        world.frame(0.02f); // warm up: starts, queue capacities
    // Creating the scripts, subscribing and starting tasks may allocate; taking the difference
    // from here leaves all that out.
    const auto before = allocationCount();
    for (int i = 0; i < 200; ++i)
        world.frame(0.02f);
    EXPECT_EQ(allocationCount() - before, 0u);
}

} // namespace
} // namespace casework
