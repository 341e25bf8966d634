// Timer counts in fixed steps (0.25 s here) and subtracts before it tests.
#include "casework/scenario/Timer.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/World.h"
#include "scenario/StepProbe.h"
#include "support/Bindings.h"
#include "support/Recorder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace casework {
namespace {

using test::journal;

// Runs a Timer in a world that advances one 0.25 s fixed step per frame and counts "Fired" entries
// in the shared journal to see when its end list is called. The constructor empties the journal,
// sets the wait and binds a probe before the first frame. The derived fixtures just choose the
// wait, and the tests then step the world.
class TimerFixture {
protected:
    World world{WorldSettings{.fixedDeltaTime = 0.25f}};
    Timer& timer = *world.createObject("Timer").add<Timer>();

    explicit TimerFixture(float timeWait) {
        journal().clear();
        timer.TimeWait = timeWait; // read at the first frame
        timer.OnEndTimer =
            test::calls({test::binding(*world.createObject("Fired").add<test::StepProbe>(), "Mark")});
    }
    int fired() const { return static_cast<int>(std::count(journal().begin(), journal().end(), "Fired")); }
    /// Frames (one fixed step each) until the timer fires; -1 after `limit`.
    int framesUntilFired(int limit = 20) {
        // An earlier firing is counted too, so once the timer has fired the next call returns 1.
        for (int k = 1; k <= limit; ++k) {
            world.frame(0.25f);
            if (fired() > 0) return k;
        }
        return -1;
    }
};

struct TimerCase {
    float timeWait;
    // A wait of 0.3 s is 1.2 steps and so takes two; 0 and -1 still need one step.
    int step; ///< max(1, ceil(timeWait / 0.25))
};
void PrintTo(const TimerCase& c, std::ostream* out) {
    *out << "wait " << c.timeWait;
}

class TimerTest : public TimerFixture, public ::testing::TestWithParam<TimerCase> {
protected:
    // GetParam is static, so it can be read here although the TestWithParam base is built after
    // TimerFixture.
    TimerTest() : TimerFixture(GetParam().timeWait) {}
};

TEST_P(TimerTest, FiresOnceAtTheStepThatUsesUpTheWait) {
    EXPECT_FALSE(timer.enable);
    EXPECT_EQ(framesUntilFired(), GetParam().step);
    for (int i = 0; i < 5; ++i)
        world.frame(0.25f);
    EXPECT_EQ(fired(), 1);
    EXPECT_FALSE(timer.enable);
}

INSTANTIATE_TEST_SUITE_P(Waits, TimerTest,
                         ::testing::Values(TimerCase{0.0f, 1}, TimerCase{-1.0f, 1}, TimerCase{0.25f, 1},
                                           TimerCase{0.3f, 2}, TimerCase{1.0f, 4}));

class TimerPauseTest : public TimerFixture, public ::testing::Test {
protected:
    TimerPauseTest() : TimerFixture(1.0f) {}
};

TEST_F(TimerPauseTest, DisabledTimerKeepsItsRemainingTime) {
    world.frame(0.25f);
    world.frame(0.25f);
    timer.setEnabled(false);
    for (int i = 0; i < 3; ++i)
        world.frame(0.25f);
    EXPECT_EQ(timer.Wait, 0.5f);
    EXPECT_EQ(fired(), 0);
    timer.setEnabled(true);
    // Two steps used 0.5 s of the 1.0 s wait, so two remain; a timer that restarted on being
    // enabled would need four.
    EXPECT_EQ(framesUntilFired(), 2);
}

} // namespace
} // namespace casework
