// Steady-state frames allocate nothing: stepping scripts, raised signals, waiting tasks.
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/Signal.h"
#include "casework/engine/core/TypeBuilder.h"
#include "casework/engine/core/World.h"
#include "casework/host/AllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

// Counts allocations over 200 frames of a world with 50 scripts and expects none. Each script
// raises a signal that it subscribes to itself, and runs two tasks that wait in endless loops.
CASEWORK_COUNT_ALLOCATIONS()

namespace casework {
namespace {

class Pulsing : public SceneScript {
    CASEWORK_TYPE(Pulsing, SceneScript)

public:
    Signal<int> tick;
    /// What the script has seen so far: the signal delivers 1 a frame and 2 a fixed step to `sum`.
    struct Counts {
        int sum = 0, frames = 0, fixedSteps = 0, stepWakes = 0, tenthWakes = 0;
    } seen;
    void Add(int v) { seen.sum += v; }
    FrameTask everyStep() {
        for (;;) {
            co_await waitForFixedStep();
            ++seen.stepWakes;
        }
    }
    FrameTask everyTenthSecond() {
        for (;;) {
            co_await waitRealSeconds(0.1f);
            ++seen.tenthWakes;
        }
    }
    static void describe(TypeBuilder<Pulsing>&) {}

protected:
    void onFrame() override {
        ++seen.frames;
        tick.raise(1);
    }
    void onFixedStep() override {
        ++seen.fixedSteps;
        tick.raise(2);
    }
};
CASEWORK_REGISTER(Pulsing)

TEST(Allocation, SteadyStateFramesAllocateNothing) {
    World world;
    std::vector<Pulsing*> scripts;
    for (int i = 0; i < 50; ++i) {
        auto* p = world.createObject("p").add<Pulsing>();
        p->tick.subscribe<&Pulsing::Add>(p);
        p->startTask(p->everyStep());
        p->startTask(p->everyTenthSecond());
        scripts.push_back(p);
    }
    for (int i = 0; i < 20; ++i)
        world.frame(0.02f); // warm up: starts, queue capacities
    std::vector<Pulsing::Counts> before;
    for (const Pulsing* p : scripts)
        before.push_back(p->seen);
    const auto allocations = allocationCount();
    for (int i = 0; i < 200; ++i)
        world.frame(0.02f);
    EXPECT_EQ(allocationCount() - allocations, 0u);
    // Nothing allocated because the frames did their work, not because they skipped it: every script ran
    // each frame and fixed step, got its signals and woke its tasks (4 s of frames: some 35 tenths).
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        const Pulsing::Counts& p = scripts[i]->seen;
        const Pulsing::Counts& b = before[i];
        EXPECT_EQ(p.frames - b.frames, 200);
        EXPECT_GT(p.fixedSteps - b.fixedSteps, 0);
        EXPECT_EQ(p.sum - b.sum, (p.frames - b.frames) + 2 * (p.fixedSteps - b.fixedSteps));
        EXPECT_EQ(p.stepWakes - b.stepWakes, p.fixedSteps - b.fixedSteps);
        EXPECT_GE(p.tenthWakes - b.tenthWakes, 30);
    }
}

} // namespace
} // namespace casework
