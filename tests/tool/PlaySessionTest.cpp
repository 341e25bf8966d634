// The play session every host drives: actions that wait hold back the ones after them, a failed action
// ends the run, live input runs after the timeline's, and the run ends by itself by the stop rules.
#include "tool/PlaySession.h"
#include "SessionFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace casework;

// "hold N": waits until N frames have been played. "fail": fails the run.
const bool registered =
    (TimelineActions::add("hold", "hold FRAMES",
                          [](const TimelineArgs& a, TimelineRun& run) -> std::string {
                              // words holds what follows the action's name, so "hold 4" arrives
                              // here with the single word "4". A returned text refuses the line
                              // when the timeline is parsed.
                              if (a.words.size() != 1) return "expected hold FRAMES";
                              // The number is read once, at parse time, and kept in the closure.
                              // It is compared with the world's frame count and not with the frame
                              // the action started in: hold 4 ends once four frames have been
                              // played, which is first seen by the actions of frame 5.
                              run = [n = std::stoull(a.words[0])](TimelineContext& cx) {
                                  return cx.world.frameCount() >= n ? ActionOutcome::done()
                                                                    : ActionOutcome::waiting();
                              };
                              // An empty text accepts the line; run has been set by then.
                              return {};
                          }),
     TimelineActions::add("fail", "fail",
                          [](const TimelineArgs&, TimelineRun& run) -> std::string {
                              run = [](TimelineContext&) { return ActionOutcome::failed("told to"); };
                              return {};
                          }),
     true);

class Session : public test::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        // Both actions are added by the initialiser of registered, ahead of the tests, because a
        // timeline that uses them would otherwise not parse.
        ASSERT_TRUE(registered);
    }
};

// hold starts in frame 1 and is done in frame 5. The dump due in frame 2 and the quit due in frame
// 3 wait behind it and then run together in frame 5, in file order. The waiting action is retried
// in between but gives a single input line.
TEST_F(Session, AWaitingActionHoldsBackLaterOnesAndShowsOnceAsInput) {
    PlaySession::StopRules rules;
    rules.frameLimit = 20;
    const auto lines = play("@f1 hold 4\n@f2 dump A\n@f3 quit\n", rules);
    const std::vector<std::string> expected = {
        "[f0 t=0.000 r=0.000] scene: S (index 0)",
        "[f1 t=0.100 r=0.100] input: hold 4",
        "[f5 t=0.500 r=0.500] input: dump A",
    };
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3), expected);
    // Compared by its start alone, as the rest of the dump record is not what this test is about.
    EXPECT_EQ(lines[3].rfind("[f5 t=0.500 r=0.500] dump: {\"path\":\"A\"", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4], "[f5 t=0.500 r=0.500] input: quit");
    EXPECT_EQ(lines.back(), "[f5 t=0.500 r=0.500] end: quit");
    EXPECT_FALSE(failed_);
}

// The run ends in the frame of the failure, with the line number and the action's own message, so
// the quit in frame 4 does not run.
TEST_F(Session, AFailedActionEndsTheRunAsFailed) {
    PlaySession::StopRules rules;
    rules.frameLimit = 20;
    const auto lines = play("@f3 fail\n@f4 quit\n", rules);
    EXPECT_TRUE(failed_);
    EXPECT_EQ(lines.back(), "[f3 t=0.300 r=0.300] end: line 1: fail: told to");
}

TEST_F(Session, LiveInputRunsAfterTheTimelineAndLimitsEndTheRun) {
    PlaySession::StopRules rules;
    rules.frameLimit = 3;
    rules.limitReason = "three frames";
    const auto lines = play("@f1 dump A\n", rules, {"click A"});
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[1], "[f1 t=0.100 r=0.100] input: dump A");
    EXPECT_EQ(lines[3], "[f1 t=0.100 r=0.100] input: click A");
    EXPECT_EQ(lines[4], "[f1 t=0.100 r=0.100] timeline: line 0: click A: A has no UiButton");
    EXPECT_EQ(lines.back(), "[f3 t=0.300 r=0.300] end: three frames");

    PlaySession::StopRules idle;
    // With no input and no scene load after the start, 0.5 s of idling is five frames of 0.1 s.
    idle.idleSeconds = 0.5;
    EXPECT_EQ(play("", idle).back(),
              "[f5 t=0.500 r=0.500] end: nothing happened for 0.5 s (no input left, no scene load)");
}

} // namespace
