// The checks a designer states for explore: what parses, what each error says (its column and a fix), and
// what a run's store writes and scene loads break.
#include "tool/ExploreChecks.h"

#include "support/ToolFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using casework::CheckWatch;
using casework::ExploreCheck;

// Feeds check texts to the parser, alone and from a file, then replays small event lists through a
// CheckWatch to see which check breaks and with what detail. Parsing comes first and needs these
// scene names, because a scene check may name only scenes of the game. The watch then works on the
// parsed checks and is told of loads and writes in the order they happen.
const std::vector<std::string> kScenes = {"Boot", "Level1", "Level2"};

TEST(ExploreChecks, BadChecksNameTheColumnAndHowAGoodOneReads) {
    struct Case {
        const char* text;
        const char* error; // empty: it parses
    };
    for (const Case& c : {
             // Columns count from 1 and point at the first character that does not fit: in
             // "affection =< 100" the key fills columns 1 to 9 and a space column 10, so the bad
             // operator is at 11. Spaces around the operator are optional, as "LevelTry<50" shows.
             Case{"affection <= 100", ""},
             Case{"  LevelTry<50", ""},
             Case{"never scene Level2 before Level1", ""},
             Case{"", "column 1: expected a store key or \"never\""},
             Case{"affection =< 100", "column 11: expected one of <= < >= > == != after \"affection\""},
             Case{"affection <= lots", "column 14: expected a number after \"<=\", written as in JSON"},
             Case{"affection <= 100 or so", "column 18: unexpected \"or so\" after the check"},
             Case{"never Level2 before Level1", "column 7: expected \"scene\" after \"never\""},
             Case{"never scene Level3 before Level2",
                  "column 13: no scene named \"Level3\"; the game's scenes are Boot, Level1, Level2"},
             Case{"never scene Level2 after Level1", "column 20: expected \"before\""},
             Case{"never scene Level2 before Level2", "a scene is never loaded before itself"},
         }) {
        std::string error;
        const auto check = ExploreCheck::parse(c.text, kScenes, error);
        if (*c.error == '\0') {
            EXPECT_TRUE(check.has_value()) << c.text << ": " << error;
            continue;
        }
        EXPECT_FALSE(check.has_value()) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
        // The hint takes one of three forms: an example check, the list of scenes, or advice to
        // name two different scenes.
        const bool fixShown = error.find("e.g. \"") != std::string::npos ||
                              error.find("scenes are") != std::string::npos ||
                              error.find("name two scenes") != std::string::npos;
        EXPECT_TRUE(fixShown) << error;
    }
}

class ExploreChecksFile : public casework::test::ToolFixture {};

TEST_F(ExploreChecksFile, AFileOfChecksSkipsCommentsAndNamesTheLineOfABadOne) {
    std::vector<ExploreCheck> checks;
    std::string error;
    ASSERT_TRUE(ExploreCheck::read(
        file("ok.checks", "# limits\n\naffection <= 100\nnever scene Level2 before Level1\n"), kScenes,
        checks, error))
        << error;
    ASSERT_EQ(checks.size(), 2u);
    // "affection" is another name for the store key ValueLoveScale, and the parsed check holds the
    // real key, which is what writes are matched against.
    EXPECT_EQ(checks[0].key, "ValueLoveScale");
    checks.clear();
    EXPECT_FALSE(
        ExploreCheck::read(file("bad.checks", "affection <= 100\n  LevelTry ~ 3\n"), kScenes, checks, error));
    // The position is line, then column within the untrimmed line: two spaces, LevelTry in columns
    // 3 to 10 and a space put "~" at column 12.
    EXPECT_NE(error.find("bad.checks:2:12: expected one of"), std::string::npos) << error;
}

TEST(ExploreChecks, ARunBreaksAValueCheckByAWriteAndAnOrderCheckByALoad) {
    std::string error;
    // Both texts must parse, since the results are dereferenced at once.
    const std::vector<ExploreCheck> checks = {
        *ExploreCheck::parse("affection <= 100", kScenes, error),
        *ExploreCheck::parse("never scene Level2 before Level1", kScenes, error)};
    struct Case {
        std::vector<std::pair<std::string, std::string>> events; // {"scene", NAME} or {KEY, VALUE}
        std::string broken, detail;
    };
    // 100 still satisfies <= 100. With 101 and then 200 the first break is the one kept. A value
    // that is not a number breaks no limit, and neither does a write to LevelTry, which no check
    // here names.
    for (const Case& c : {
             Case{{{"scene", "Boot"}, {"scene", "Level1"}, {"ValueLoveScale", "100"}, {"scene", "Level2"}},
                  "",
                  ""},
             Case{{{"ValueLoveScale", "101"}, {"ValueLoveScale", "200"}},
                  "affection <= 100",
                  "ValueLoveScale = 101"},
             Case{{{"ValueLoveScale", "\"high\""}, {"LevelTry", "500"}}, "", ""},
             Case{{{"scene", "Boot"}, {"scene", "Level2"}},
                  "never scene Level2 before Level1",
                  "Level2 loaded before Level1"},
         }) {
        // A new watch for each case, so that neither a break nor a loaded scene carries over from
        // the case before.
        CheckWatch watch(checks);
        for (const auto& [what, value] : c.events)
            what == "scene" ? watch.sceneLoaded(value) : watch.stored(what, value);
        // The broken check is reported in the words it was written in, while the detail names the
        // real store key.
        EXPECT_EQ(watch.brokenCheck(), c.broken);
        EXPECT_EQ(watch.detail(), c.detail);
    }
}

} // namespace
