// The timeline reader: every verb goes through its registered parser once, every number is range-checked
// where it is read, and every problem of a file is reported in one pass.
#include "tool/Timeline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using casework::Timeline;

// Parses one text with a step of 0.02 seconds per frame and hands back the error list, which the
// two error tests below compare with exact counts and positions. The name passed here is why their
// messages start with t.timeline.
std::vector<std::string> problems(const std::string& text) {
    Timeline timeline;
    std::vector<std::string> errors;
    const bool parsed = timeline.parse(text, "t.timeline", 0.02, errors);
    // The return value and the list must agree: true exactly when no error was added. A mismatch
    // fails the calling test but still returns the list, so its own checks run too.
    EXPECT_EQ(parsed, errors.empty());
    return errors;
}

TEST(Timeline, NumbersOutsideWhatTheGameCanHoldAreRefusedWithTheirRange) {
    struct Case {
        const char* line;
        const char* says; // empty: accepted
    } cases[] = {
        {"@1 touch cancel 3000000000", "a finger is a whole number that fits 32 bits"},
        {"@1 touch down 1 1e39 0", "the position is two numbers"},
        {"@1 touch down 1 nan 0", "the position is two numbers"},
        {"@1 touch up 1 1e-50 0", ""}, // tiny, but a float holds it (as 0)
        {"@1 touch down -2 -5 3.5", ""},
        {"@1 timescale 1e39", "a number from 0 to 100"},
        {"@1 timescale 1e30", "a number from 0 to 100"},
        {"@1 timescale -1", "a number from 0 to 100"},
        {"@1 timescale 8", ""},
        {"@1e300 quit", "a time is @SECONDS from 0 to"},
        {"@inf quit", "a time is @SECONDS from 0 to"},
        {"@f0 quit", "a frame is @fN with N from 1 to 1000000000"},
        {"@f99999999999 quit", "a frame is @fN with N from 1 to 1000000000"},
        {"@20000000 quit", ""}, // the last frame a timeline may name
    };
    for (const Case& c : cases) {
        const std::vector<std::string> errors = problems(std::string(c.line) + "\n");
        if (!*c.says) {
            EXPECT_TRUE(errors.empty()) << c.line << ": " << (errors.empty() ? "" : errors[0]);
            continue;
        }
        // Stops the test here on a wrong count, since errors[0] is read next and an empty list has
        // no such element.
        ASSERT_EQ(errors.size(), 1u) << c.line;
        // rfind with position 0 matches only at the start, so this is a prefix test; the wording
        // after it is searched for anywhere.
        EXPECT_EQ(errors[0].rfind("t.timeline:1: ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.says), std::string::npos) << c.line << ": " << errors[0];
    }
}

TEST(Timeline, EveryProblemOfAFileIsReportedInOnePassWithItsLine) {
    const std::vector<std::string> errors = problems("# a walkthrough\n"
                                                     "@1 touch down 1 10 10\n"
                                                     "+x quit\n"
                                                     "@2 leap\n"
                                                     "@3\n"
                                                     "@4 click\n"
                                                     "@5 ads fill maybe\n"
                                                     "@6   anser \"Yes\"\n");
    ASSERT_EQ(errors.size(), 6u);
    EXPECT_EQ(errors[0].rfind("t.timeline:3: a relative time is +SECONDS from 0 to ", 0), 0u) << errors[0];
    // The second number is the column of the action word, counted from 1: in "@2 leap" it is 4,
    // and the extra spaces of "@6   anser" make it 6.
    EXPECT_EQ(errors[1].rfind("t.timeline:4:4: unknown action \"leap\" (actions: ads, answer, click, ", 0),
              0u)
        << errors[1];
    EXPECT_EQ(errors[2], "t.timeline:5: an action is missing after @3");
    EXPECT_EQ(errors[3], "t.timeline:6: expected click OBJECT/PATH (usage: click OBJECT/PATH)");
    EXPECT_NE(errors[4].find("t.timeline:7: expected ads reward"), std::string::npos) << errors[4];
    EXPECT_EQ(
        errors[5].rfind("t.timeline:8:6: unknown action \"anser\"; did you mean \"answer\"? (actions: ", 0),
        0u)
        << errors[5];
}

// At 0.02 s per frame, @0.04 is frame 2 and so ties with @f2, while both @0.5 lines are frame 25.
// The ties show that seconds and frame numbers share one order.
TEST(Timeline, ActionsRunInTimeOrderAndInFileOrderWithinAFrame) {
    Timeline timeline;
    std::vector<std::string> errors;
    ASSERT_TRUE(timeline.parse("@0.5 click A B\n@f2 quit\n@0.04 dump statics\n@0.5 timescale 2\n", "t", 0.02,
                               errors));
    std::vector<std::string> order;
    for (const auto& e : timeline.entries())
        order.push_back(std::to_string(e.frame) + " " + e.text);
    // The first line of the input comes third here, and within each frame the earlier line stays
    // first.
    EXPECT_EQ(order,
              (std::vector<std::string>{"2 quit", "2 dump statics", "25 click A B", "25 timescale 2"}));
}

} // namespace
