// The audio step: ends at the first frame that finds its player silent. Frames are 0.25 s of real time.
#include "casework/scenario/SourseEvent.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/World.h"
#include "casework/engine/media/AudioPlayer.h"
#include "scenario/StepProbe.h"
#include "support/Bindings.h"
#include "support/Recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace casework {
namespace {

using test::journal;
using Strings = std::vector<std::string>;

// Exact in binary, so a 0.5 s clip is used up after exactly two frames.
constexpr float kFrame = 0.25f;

// Tests keep the returned clip in a local, because the step is given its address and the clip has
// to outlive the frames that play it.
AudioClip clipOf(float seconds) {
    AudioClip c;
    c.name = "clip";
    c.length = seconds;
    return c;
}

// Has no gtest base, because TestWithParam already brings in ::testing::Test; each derived fixture
// adds the one base it needs.
class SourseEventFixture {
protected:
    SourseEventFixture() {
        journal().clear();
        step.AudioSource = Ref<AudioPlayer>(&player);
        // Two probes on differently named objects, one in the callback list and one subscribed to
        // the event, let the journal show which ran first.
        step.OnEndSourse =
            test::calls({test::binding(*world.createObject("OnEndSourse").add<test::StepProbe>(), "Mark")});
        step.OnEndEvent.subscribe<&test::StepProbe::Mark>(
            world.createObject("OnEndEvent").add<test::StepProbe>());
    }
    int ends() const {
        return static_cast<int>(std::count(journal().begin(), journal().end(), "OnEndEvent"));
    }
    // Looks for any end since the journal was cleared, so it measures only the first end of a
    // test; later ends have to be counted with ends().
    int framesUntilEnd(int limit = 20) {
        for (int k = 1; k <= limit; ++k) {
            world.frame(kFrame);
            if (ends() > 0) return k;
        }
        return -1;
    }

    // The world must be declared first, since the two references below are initialised from
    // objects it creates.
    World world;
    AudioPlayer& player = *world.createObject("Speaker").add<AudioPlayer>();
    SourseEvent& step = *world.createObject("Step").add<SourseEvent>();
};

struct ClipCase {
    const char* name;
    std::optional<float> length; ///< none: no clip at all
    // A 0.5 s clip is used up at frame 2. One of 0.6 s still plays at 0.5 s and is silent at 0.75
    // s, which is frame 3.
    int frame;                   ///< frames after SetAudioClip until the end
};
void PrintTo(const ClipCase& c, std::ostream* out) {
    *out << c.name;
}

class SourseEventTest : public SourseEventFixture, public ::testing::TestWithParam<ClipCase> {};

TEST_P(SourseEventTest, EndsOnceAtTheFirstSilentFrameAfterOnEndSourse) {
    world.frame(kFrame);
    world.frame(kFrame);
    EXPECT_EQ(ends(), 0); // never starts by itself
    const AudioClip clip = clipOf(GetParam().length.value_or(0.0f));
    const Asset* argument = GetParam().length ? &clip : nullptr;
    test::calls({test::binding(step, "SetAudioClip", argument)}).invoke();
    // Set even when the clip is null, which is why that case still ends, at the next frame.
    EXPECT_TRUE(step.CheckPlay);
    EXPECT_EQ(framesUntilEnd(), GetParam().frame);
    // Four more silent frames would show a repeated end in the journal.
    for (int i = 0; i < 4; ++i)
        world.frame(kFrame);
    EXPECT_EQ(journal(), (Strings{"OnEndSourse", "OnEndEvent"}));
    EXPECT_FALSE(step.CheckPlay);
}

INSTANTIATE_TEST_SUITE_P(Clips, SourseEventTest,
                         ::testing::Values(ClipCase{"noClip", std::nullopt, 1},
                                           ClipCase{"silentClip", 0.0f, 1}, ClipCase{"halfSecond", 0.5f, 2},
                                           ClipCase{"longer", 0.6f, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

class SourseEventCycleTest : public SourseEventFixture, public ::testing::Test {};

TEST_F(SourseEventCycleTest, ReplacingThePlayingClipGivesOneEndAfterTheNewClip) {
    const AudioClip first = clipOf(0.5f);
    const AudioClip second = clipOf(1.0f);
    step.SetAudioClip(&first);
    world.frame(kFrame);
    step.SetAudioClip(&second);
    // Counted from the replacement: 1.0 s takes four frames, and the 0.25 s already played of the
    // first clip does not shorten it.
    EXPECT_EQ(framesUntilEnd(), 4);
    for (int i = 0; i < 4; ++i)
        world.frame(kFrame);
    EXPECT_EQ(ends(), 1);
}

TEST_F(SourseEventCycleTest, StoppingThePlayerElsewhereEndsTheStepAndANewClipStartsANewCycle) {
    const AudioClip clip = clipOf(10.0f);
    step.SetAudioClip(&clip);
    world.frame(kFrame);
    player.stop();
    EXPECT_EQ(framesUntilEnd(), 1);
    step.SetAudioClip(&clip);
    world.frame(kFrame);
    // A paused player counts as silent just like a stopped one, so this gives the second end,
    // although the 10 s clip is far from over.
    player.pause();
    world.frame(kFrame);
    EXPECT_EQ(ends(), 2);
}

TEST_F(SourseEventCycleTest, MissingPlayerIsReportedOnceAndTheStepDoesNotStart) {
    test::LogCapture log(world.log());
    step.AudioSource = nullptr;
    const AudioClip clip = clipOf(0.5f);
    step.SetAudioClip(&clip);
    // The second call fails in the same way but adds no line to the log.
    step.SetAudioClip(&clip);
    for (int i = 0; i < 3; ++i)
        world.frame(kFrame);
    EXPECT_FALSE(step.CheckPlay);
    EXPECT_EQ(ends(), 0);
    EXPECT_EQ(log.lines, Strings{"error: SourseEvent on \"Step\": AudioSource is missing"});
}

} // namespace
} // namespace casework
