// What a transcript line may hold and how a run is compared with a golden transcript as it streams.
#include "casework/engine/core/World.h"
#include "tool/ExpectedTranscript.h"
#include "tool/Transcript.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using casework::escapeControls;
using casework::ExpectedTranscript;

TEST(TranscriptText, ControlCharactersAreEscapedSoNoTextForgesALineOrDrivesTheTerminal) {
    struct Case {
        std::string text, shown;
    };
    const Case cases[] = {
        {"Detective: «Bonjour»", "Detective: «Bonjour»"},
        {"a\nb\rc\td", "a\\nb\\rc\\td"},
        {"\x1b[31mred\x7f", "\\x1b[31mred\\x7f"},
        {"csi \xc2\x9b"
         "2J",
         "csi \\u009b2J"},
        // The C1 range is U+0080 to U+009F, both ends included; U+00A0 (a no-break space) is text.
        {"\xc2\x80|\xc2\x9f|\xc2\xa0", "\\u0080|\\u009f|\xc2\xa0"},
        {"last \xc2\x9f", "last \\u009f"},
        {"cut \xc2", "cut \xc2"}, // a lead byte with nothing after it is no C1 character
        // Nor with a byte after it outside 0x80 to 0x9f (not UTF-8): the bytes go on as they are, a DEL
        // escaped.
        {"\xc2"
         "A \xc2\x7f",
         "\xc2"
         "A \xc2\\x7f"},
        {std::string("nul\0!", 5), "nul\\x00!"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(escapeControls(c.text), c.shown) << c.text;
    // A text that ends after a lead byte, where the byte beyond its end would make a C1 character: that
    // byte is no part of the text.
    const std::string cut = "cut \xc2\x80";
    EXPECT_EQ(escapeControls(std::string_view(cut).substr(0, 5)), "cut \xc2");
}

TEST(TranscriptText, ATranscriptThatPrintsNothingStillKeepsItsFirstErrorAndWarning) {
    // Lines no one reads are not formatted; the first error and warning are, since a run reports them.
    casework::World world(casework::WorldSettings{});
    std::vector<std::string> heard;
    casework::Transcript::Options quiet;
    quiet.onEvent = [&heard](std::string_view kind, std::string_view text) {
        heard.push_back(std::string(kind) + ": " + std::string(text));
    };
    casework::Transcript transcript(world, quiet);
    transcript.record("scene", "Level1 (index 1)");
    transcript.record("timeline", "no object at \"Gone\"");
    transcript.record("error", "first\nproblem");
    transcript.record("error", "second problem");
    transcript.record("warning", "later warning");
    EXPECT_EQ(transcript.firstError(), "[f0 t=0.000 r=0.000] error: first\\nproblem");
    EXPECT_EQ(transcript.firstWarning(), "[f0 t=0.000 r=0.000] timeline: no object at \"Gone\"");
    EXPECT_EQ(heard.size(), 5u);
}

std::vector<std::string> golden() {
    std::vector<std::string> lines;
    for (int i = 0; i < 20; ++i)
        lines.push_back("line " + std::to_string(i));
    return lines;
}

TEST(ExpectedTranscriptTest, EqualRunsMatchAndEveryKindOfDifferenceGivesADiff) {
    ExpectedTranscript same(golden());
    for (const std::string& line : golden())
        same.see(line);
    EXPECT_TRUE(same.matches());
    EXPECT_EQ(same.diff("g"), "");

    ExpectedTranscript changed(golden());
    for (std::string line : golden())
        changed.see(line == "line 10" ? "line ten" : line);
    EXPECT_FALSE(changed.matches());
    EXPECT_EQ(changed.diff("g"), "--- g\n+++ this run\n@@ -8,7 +8,7 @@\n line 7\n line 8\n line 9\n-line 10\n"
                                 "+line ten\n line 11\n line 12\n line 13\n");

    ExpectedTranscript shorter(golden());
    for (int i = 0; i < 19; ++i)
        shorter.see(golden()[static_cast<std::size_t>(i)]);
    EXPECT_EQ(shorter.diff("g"),
              "--- g\n+++ this run\n@@ -17,4 +17,3 @@\n line 16\n line 17\n line 18\n-line 19\n");

    ExpectedTranscript longer(golden());
    for (const std::string& line : golden())
        longer.see(line);
    longer.see("line 20");
    EXPECT_FALSE(longer.matches());
    EXPECT_NE(longer.diff("g").find("+line 20\n"), std::string::npos);
}

TEST(ExpectedTranscriptTest, ARunThatGoesAnotherWayKeepsABoundedTail) {
    ExpectedTranscript gone(golden());
    gone.see("something else");
    for (int i = 0; i < 100000; ++i)
        gone.see("more");
    const std::string diff = gone.diff("g");
    EXPECT_NE(diff.find("-line 0\n"), std::string::npos);
    // The run has 1 + 100000 lines and none equals a golden line. 100001 - 99781 leaves 220 of
    // them in the diff, and the rest are just counted, so a run that has gone astray cannot make
    // the diff grow without limit.
    EXPECT_NE(diff.find("(and 99781 more lines of this run, not shown)\n"), std::string::npos)
        << diff.substr(0, 300);
}

} // namespace
