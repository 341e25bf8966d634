// Timelines that play by intent: `until` resolves in the frame after the one that made its condition true
// and shows that frame, `within` fails the run, relative times count from where the wait ended, `answer`
// names the shown answers when its text is not one, and the demo walkthrough survives a longer speech.
#include "SessionFixture.h"
#include "tool/Timeline.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace casework;

// B is inactive until the timer T fires, in frame 4.
const char* const kTimedScene = R"([
    {"name": "B", "id": "b", "active": false},
    {"name": "T", "components": [{"type": "Timer", "TimeWait": 0.3,
        "OnEndTimer": [{"target": "b", "call": "SetActive", "arg": true}]}]}])";

// Runs timelines in the test process against kTimedScene, where frames are 0.1 s long, so that
// frame numbers and times in the expected lines convert by a factor of ten.
class Intent : public test::SessionFixture {
protected:
    // The limit of 30 frames ends a run whose timeline does not reach its quit, so a broken wait
    // fails the test instead of hanging it.
    std::vector<std::string> playTimed(const std::string& timeline) {
        PlaySession::StopRules rules;
        rules.frameLimit = 30;
        return play(timeline, rules, {}, kTimedScene);
    }
    // Compares whole lines, stamp included, so a right message in the wrong frame does not count.
    static bool has(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

// The first condition already holds and resolves in frame 1 after 0 s. The second wait starts
// there too; B shows in frame 4 and the wait ends in frame 5, 0.4 s later, which is still within
// its limit. From frame 5, +0.2 is two frames and gives frame 7, and +f1 counts from that line and
// gives frame 8.
TEST_F(Intent, UntilResolvesInTheFrameAfterItsConditionAndRelativeTimesCountFromThere) {
    const auto lines = playTimed("until inactive B\n"
                                 "until active B within 0.4\n"
                                 "+0.2 dump B\n"
                                 "+f1 quit\n");
    EXPECT_FALSE(failed_);
    EXPECT_TRUE(has(lines, "[f1 t=0.100 r=0.100] until: inactive B (after 0.000 s)"));
    EXPECT_TRUE(has(lines, "[f5 t=0.500 r=0.500] until: active B (after 0.400 s)"));
    EXPECT_TRUE(has(lines, "[f7 t=0.700 r=0.700] input: dump B"));
    EXPECT_EQ(lines.back(), "[f8 t=0.800 r=0.800] end: quit");
}

TEST_F(Intent, UntilThatDoesNotHappenWithinItsTimeFailsTheRunNamingWhatItAwaited) {
    // One frame short of the wait above: B shows in frame 4, so the wait would end in frame 5.
    const auto lines = playTimed("until active B within 0.3\n@f20 quit\n");
    // The wait starts in frame 1 and 0.3 s is three frames, so it runs out in frame 4, before the
    // condition can resolve. The run ends there and the quit in frame 20 is not reached.
    EXPECT_TRUE(failed_);
    EXPECT_EQ(lines.back(),
              "[f4 t=0.400 r=0.400] end: line 1: until active B within 0.3: active B: not within "
              "0.3 s (waited from frame 1 to frame 4)");
}

// At the demo's 0.02 s frames, sums of frame times fall a little short of the decimal widths: every width
// still fails in the frame that completes it, not one frame later.
TEST_F(Intent, WithinFailsInTheFrameThatCompletesItsWidthAtFiftyFramesASecond) {
    PlaySession::StopRules rules;
    rules.frameLimit = 110;
    for (int frames = 1; frames <= 100; ++frames) {
        const std::string width = fmt::format("{:g}", frames * 0.02);
        const auto lines =
            play("until inactive A within " + width + "\n", rules, {}, R"([{"name": "A"}])", 0.02);
        ASSERT_FALSE(lines.empty()) << width;
        EXPECT_NE(lines.back().find(
                      fmt::format(": not within {} s (waited from frame 1 to frame {})", width, frames + 1)),
                  std::string::npos)
            << lines.back();
    }
}

// With frames of 0.1 s, @1 is frame 10 and +0.5 adds 5 frames to the line before it, giving 15.
// The until line has no time of its own and takes frame 15 with offset 0. The last line is for
// frame 2 yet stays last, because entries keep file order and are not sorted by frame.
TEST(IntentTimeline, RelativeLinesKeepFileOrderAndBadConditionsAreRefused) {
    Timeline timeline;
    std::vector<std::string> errors;
    ASSERT_TRUE(
        timeline.parse("@1 quit\n+0.5 dump statics\nuntil scene S\n@0.2 timescale 1\n", "t", 0.1, errors));
    std::vector<std::string> order;
    // A relative entry is written with its offset after the frame, as in "15 +5 dump statics", so
    // the test sees both the planned frame and the distance that is counted again after a wait.
    for (const auto& e : timeline.entries())
        order.push_back(std::to_string(e.frame) + (e.relative ? " +" + std::to_string(e.offset) : "") + " " +
                        e.text);
    EXPECT_EQ(order, (std::vector<std::string>{"10 quit", "15 +5 dump statics", "15 +0 until scene S",
                                               "2 timescale 1"}));

    struct Case {
        // A line the parser must refuse, and a part of the message that tells the writer what form
        // was expected.
        const char* line;
        const char* says;
    } cases[] = {
        {"until active", "expected until active PATH"},
        {"until text A has \"x\"", "expected until text PATH contains \"TEXT\""},
        {"until text A contains x", "expected until text PATH contains \"TEXT\""},
        {"until dialogue \"d\"", "expected until dialogue \"ID\" done"},
        {"until entry d", "expected until entry \"ID\""},
        {"until log \"unclosed", "expected until log \"TEXT\""},
        {"until weather fine", "unknown condition \"weather\""},
        {"until scene S within -1", "within takes seconds from 0 to"},
        {"answer Yes", "expected answer \"TEXT\""},
        {"drag A", "expected drag FROM/PATH TO/PATH"},
        {"drag A B -1", "a drag lasts SECONDS from 0 to"},
        {"+-1 quit", "a relative time is +SECONDS from 0 to"},
        {"+f-1 quit", "a relative frame count is +fN with N from 0 to"},
    };
    for (const Case& c : cases) {
        // Emptied for each line, so that the size check below counts the errors of this line
        // alone: one bad line gives exactly one error.
        errors.clear();
        EXPECT_FALSE(timeline.parse(std::string(c.line) + "\n", "t", 0.1, errors)) << c.line;
        ASSERT_EQ(errors.size(), 1u) << c.line;
        EXPECT_NE(errors[0].find(c.says), std::string::npos) << c.line << ": " << errors[0];
    }
    // Object names may hold spaces. The path in an until text line runs up to the word contains,
    // and the word to separates two drag paths that one space could not, as in "Left Hand to Right
    // Hand". A number at the end of a drag is its duration.
    for (const char* fine :
         {"until text A B contains \"x y\" within 2", "drag A B", "drag A to B", "drag A B 0.5",
          "drag Left Hand to Right Hand 1", "tap A", "until dialogue \"a b\" done"}) {
        errors.clear();
        // The message is evaluated only when the expectation fails, so errors[0] is not read after
        // a successful parse, when the list is empty.
        EXPECT_TRUE(timeline.parse(std::string(fine) + "\n", "t", 0.1, errors)) << fine << ": " << errors[0];
    }
}

// The demo, played by the built tool.
class IntentDemo : public test::ToolFixture {
protected:
    test::ToolRun playDemo(const std::string& timeline, const std::string& game = "examples/demo/game.json",
                           const std::string& flags = "") {
        return run("play " + game + " --fresh --trace " + flags + " --input " +
                   file("t.timeline", timeline).string());
    }
    static std::vector<std::string> linesWith(const std::string& transcript, const std::string& kind) {
        std::vector<std::string> out;
        std::istringstream in(transcript);
        for (std::string line; std::getline(in, line);)
            if (line.find("] " + kind + ": ") != std::string::npos) out.push_back(line);
        return out;
    }
};

TEST_F(IntentDemo, ConditionsSeeWhatThePlayerSeesAndAMissingAnswerNamesTheShownOnes) {
    const std::string timeline = "@0.5 tap TapOverlay\n"
                                 "until text DialogCanvas/WitnessBox/Text contains \"a scream\"\n"
                                 "until dialogue \"l1-intro\" done\n"
                                 "until active DialogCanvas/AnswerPanel/AnswerButton\n"
                                 "answer \"Nope\"\n"
                                 "quit\n";
    const std::string missing = "line 5: answer \"Nope\": no answer \"Nope\" (shown: \"Calm down and tell me "
                                "more.\", \"You are lying!\", \"Show my badge (video)\")";
    // By default the missing answer fails the run there, naming the line and the shown answers.
    const test::ToolRun failed = playDemo(timeline);
    EXPECT_EQ(failed.code, 1);
    EXPECT_NE(failed.err.find("casework: the run failed: " + missing + "\n"), std::string::npos)
        << failed.err;
    EXPECT_EQ(linesWith(failed.out, "end"),
              (std::vector<std::string>{"[f507 t=10.140 r=10.140] end: " + missing}));
    const test::ToolRun r = playDemo(timeline, "examples/demo/game.json", "--keep-going");
    EXPECT_EQ(r.code, 0) << r.err;
    // "a scream" is in the widget from the first letter, hidden; it is read once typed (f364).
    EXPECT_EQ(
        linesWith(r.out, "until"),
        (std::vector<std::string>{
            "[f365 t=7.300 r=7.300] until: text DialogCanvas/WitnessBox/Text contains \"a scream\" (after "
            "6.800 s)",
            "[f459 t=9.180 r=9.180] until: dialogue \"l1-intro\" done (after 1.880 s)",
            "[f507 t=10.140 r=10.140] until: active DialogCanvas/AnswerPanel/AnswerButton (after 0.960 s)"}));
    EXPECT_EQ(linesWith(r.out, "timeline"),
              (std::vector<std::string>{"[f507 t=10.140 r=10.140] timeline: " + missing}));
}

TEST_F(IntentDemo, TheWalkthroughStillReachesTheEndWhenASpeechTakesLonger) {
    // The change is made in a copy inside the test's folder, so the source tree stays as it is.
    const std::filesystem::path demo = dir_ / "demo";
    std::filesystem::copy(CASEWORK_SOURCE_DIR "/examples/demo", demo,
                          std::filesystem::copy_options::recursive);
    const std::filesystem::path script = demo / "parts/dialogue-level1.dlg";
    std::string text = test::readAll(script);
    // The text searched for includes the speech's timing, because the test replaces both: the
    // sentence gets longer and speed goes from 0.6 to 2.6.
    const std::string said = "I heard a scream at midnight. [voice-l1-witness-1 start=0.2 speed=0.6 end=0.3";
    const auto at = text.find(said);
    // Stops here if the demo's script no longer has this line, since replace with npos as its
    // position would throw.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, said.size(),
                 "I heard a scream at midnight, a long one, then a door. [voice-l1-witness-1 start=0.2 "
                 "speed=2.6 end=0.3");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the tool reads it.
    std::ofstream(script) << text;

    // The timeline is the shipped walkthrough, unchanged; the game alone is the edited copy.
    const test::ToolRun r = playDemo(test::readAll(CASEWORK_SOURCE_DIR "/examples/demo/walkthrough.timeline"),
                                     (demo / "game.json").string());
    EXPECT_EQ(r.code, 0) << r.err;
    // Actions that could not be carried out would show up as timeline lines, so an empty list
    // means that the whole walkthrough found its targets.
    EXPECT_EQ(linesWith(r.out, "timeline"), std::vector<std::string>{});
    // The answers come up later than in the golden transcript (f507) ...
    EXPECT_NE(r.out.find("until: active DialogCanvas/AnswerPanel/AnswerButton"), std::string::npos);
    EXPECT_EQ(r.out.find("[f507 t=10.140 r=10.140] until: active DialogCanvas/AnswerPanel/AnswerButton"),
              std::string::npos);
    // ... and the story is the same: Level1 won, Level2 lost once and won, on to the Bonus scene.
    std::vector<std::string> results;
    // The search text is 10 characters long, so the value starts at from + 10 and runs to the next
    // quote. With from at 50 and the value Win, the quote is at 63 and the length is 63 - 50 - 10
    // = 3.
    for (const std::string& line : linesWith(r.out, "analytics"))
        if (const auto from = line.find("\"result\":\""); from != std::string::npos)
            results.push_back(line.substr(from + 10, line.find('"', from + 10) - from - 10));
    EXPECT_EQ(results, (std::vector<std::string>{"Win", "Restart", "Win"}));
    EXPECT_NE(r.out.find("scene: Bonus (index 3)"), std::string::npos);
    EXPECT_NE(r.out.rfind("end: quit"), std::string::npos);
}

} // namespace
