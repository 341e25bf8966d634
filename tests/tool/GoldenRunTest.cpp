// GoldenRun: a timeline that waits for what the game never does ends after a minute instead of playing the
// hour out; the rest of a timeline, taken up by a new run, keeps its relative waits and moves absolute times.
#include "tool/GoldenRun.h"
#include "casework/loader/Game.h"
#include "support/ToolFixture.h"
#include "tool/Timeline.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class GoldenRunTest : public casework::test::ToolFixture {};

TEST_F(GoldenRunTest, AnActionThatWaitsAMinuteEndsTheRun) {
    const auto manifest = file("g/game.json", R"({"name": "G", "scenes": ["s.json"],
        "settings": {"frameTime": 0.1, "fixedDeltaTime": 0.1}})");
    file("g/s.json", R"({"name": "S", "objects": [{"name": "A"}]})");
    casework::LoadErrors errors;
    const std::unique_ptr<casework::Game> game = casework::Game::open(manifest, errors);
    ASSERT_TRUE(game);
    casework::Timeline timeline;
    std::vector<std::string> problems;
    ASSERT_TRUE(timeline.parse("@0.5 tap A\nuntil scene Nowhere\n+1 quit\n", "t", 0.1, problems));
    casework::TracedPrefsStore store;
    const casework::GoldenRun run = casework::GoldenRun::play(*game, store, timeline.entries(), {});
    EXPECT_EQ(run.endReason, "line 2 waited 60 s");
    ASSERT_FALSE(run.lines.empty());
    // About a minute after the tap finished (frame 5), not an hour.
    EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), "[f5 t=0.500 r=0.500] input: tap A"),
              run.lines.end());
    EXPECT_EQ(run.lines.back(), "[f604 t=60.400 r=60.400] end: line 2 waited 60 s");

    // Taken up at frame 3 (after the tap): the wait starts the new run, the quit still follows it by 1 s.
    const std::vector<casework::TimelineEntry> rest = casework::remainingTimeline(timeline.entries(), 1, 3);
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[0].frame, 1u);
    EXPECT_TRUE(rest[1].relative);
    EXPECT_EQ(rest[1].offset, 10u);
    const std::vector<casework::TimelineEntry> absolute =
        casework::remainingTimeline(timeline.entries(), 0, 3);
    EXPECT_EQ(absolute[0].frame, 2u); // @0.5 is frame 5, three frames earlier in the new run
}

} // namespace
