// `casework prefs`: a designer looks at the store a run left, edits it, and the next run starts from it.
#include "support/ToolFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace {

using casework::test::ToolRun;

// Runs play and prefs as separate commands against one store file in the scratch folder, so what
// one writes the next reads back from disk. The first test follows the demo's default store
// through a play, an edit, a resumed play and a reset. The second works on a store named by
// --prefs and walks a table of calls whose rows build on each other.
class Prefs : public casework::test::ToolFixture {
protected:
    // Both commands find the demo's store through XDG_DATA_HOME, as a designer's shell would.
    void SetUp() override {
        ToolFixture::SetUp();
        ::setenv("XDG_DATA_HOME", (dir_ / "xdg").c_str(), 1);
    }
    // The variable belongs to the whole process, so leaving it set would point later tests at this
    // test's folder.
    void TearDown() override {
        ::unsetenv("XDG_DATA_HOME");
        ToolFixture::TearDown();
    }
    std::filesystem::path store() const { return dir_ / "xdg/casework/Demo.prefs"; }
    ToolRun prefs(const std::string& args) { return run("prefs " + args); }
};

TEST_F(Prefs, ShowsEditsAndResetsTheStoreThatPlayUses) {
    const std::string game = "examples/demo/game.json";
    const ToolRun empty = prefs("show " + game);
    EXPECT_EQ(empty.code, 0);
    EXPECT_EQ(empty.out, "");
    EXPECT_NE(empty.err.find("no progress store at " + store().string()), std::string::npos) << empty.err;
    EXPECT_FALSE(std::filesystem::exists(store())) << "looking does not create a store";

    ASSERT_EQ(run("play " + game + " --frames 3").code, 0);
    const ToolRun shown = prefs("show " + game);
    EXPECT_EQ(shown.code, 0) << shown.err;
    // Keys come in byte order, capitals before lower case, which puts saveScene last; text is
    // quoted and integers are bare.
    EXPECT_EQ(shown.out, "AddLevelCount = 1\nCurretIndexScene = \"Level1\"\nLevelTry = 1\nsaveScene = 1\n");

    // Start from the bonus scene with some trust, as a designer checking the bonus would.
    EXPECT_EQ(prefs("set " + game + " saveScene 3").out, "saveScene = 3\n");
    EXPECT_EQ(prefs("set " + game + " ValueLoveLevel 2").code, 0);
    // No --fresh here: the edited saveScene of 3 has to pick the starting scene, and the edited
    // value has to show up in the dumped statics.
    const ToolRun resumed = run("play " + game + " --frames 3 --dump statics");
    EXPECT_NE(resumed.out.find("scene: Bonus (index 3)"), std::string::npos) << resumed.out;
    EXPECT_NE(resumed.out.find("\"ValueLoveLevel\":2"), std::string::npos) << resumed.out;

    prefs("reset " + game);
    EXPECT_FALSE(std::filesystem::exists(store()));
    EXPECT_NE(run("play " + game + " --frames 3").out.find("scene: Level1 (index 1)"), std::string::npos);
}

TEST_F(Prefs, ValuesKeepTheirTypeAndMistakesAreNamed) {
    const std::string at = " --prefs " + (dir_ / "t.prefs").string();
    const std::string game = "examples/demo/game.json";
    struct Case {
        std::string args;
        int code;
        std::string out, errHas;
    } cases[] = {
        {"get " + game + " saveScene", 1, "", "no progress store"},
        {"set " + game + " saveScene 2", 0, "saveScene = 2\n", ""},
        {"set " + game + " CurretIndexScene Level2", 0, "CurretIndexScene = \"Level2\"\n", ""},
        // The stored type wins: a number into a text key stays text, text into a number key is refused.
        {"set " + game + " CurretIndexScene 7", 0, "CurretIndexScene = \"7\"\n", ""},
        {"set " + game + " saveScene two", 2, "", "saveScene holds an integer; pass --string"},
        // A key the game never stores is a typo until --new-key says otherwise.
        {"set " + game + " CurrentIndexScene Level2", 2, "",
         "the game never stores the key \"CurrentIndexScene\"; did you mean \"CurretIndexScene\"? (it stores "
         "ValueLoveScale, ValueLoveLevel, LevelTry, AddLevelCount, AddLevelLoop, CurretIndexScene, "
         "saveScene); "
         "--new-key writes it all the same"},
        {"set " + game + " Fresh 12 --string --new-key", 0, "Fresh = \"12\"\n", ""},
        {"set " + game + " Other x --int --new-key", 2, "", "\"x\" is not a 32-bit integer"},
        {"set " + game + " Big 4294967296 --int --new-key", 2, "", "not a 32-bit integer"},
        {"set " + game + " Odd 1 --int --string", 2, "", "exclude each other"},
        {"get " + game + " saveScene", 0, "2\n", ""},
        {"get " + game + " CurretIndexScene", 0, "7\n", ""},
        {"get " + game + " Missing", 1, "", "no key \"Missing\""},
        {"show " + game, 0, "CurretIndexScene = \"7\"\nFresh = \"12\"\nsaveScene = 2\n", ""},
        {"show " + (dir_ / "none/game.json").string(), 66, "", "cannot open the manifest"},
        {"show " + game + " --prefs " + dir_.string(), 74, "", "cannot open prefs file"},
        {"get " + game, 2, "", "KEY is required"},
    };
    for (const Case& c : cases) {
        const ToolRun r = prefs(c.args + (c.args.find("--prefs") == std::string::npos ? at : ""));
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        EXPECT_EQ(r.out, c.out) << c.args;
        EXPECT_NE(r.err.find(c.errHas), std::string::npos) << c.args << "\n" << r.err;
    }
}

// Writers that all start at once on one new store, as a script that sets many keys in parallel does: each
// waits out the others' locks (their opens create the file and its table, switch its journal, commit and
// close), so none fails and every value lands.
TEST_F(Prefs, ManyWritersAtOnceAllSucceedAndEveryValueLands) {
    constexpr int kWriters = 100;
    const std::string store = (dir_ / "many.prefs").string(), failed = (dir_ / "failed").string();
    const std::string script = "cd " CASEWORK_SOURCE_DIR " && for i in $(seq 1 " + std::to_string(kWriters) +
                               "); do (NO_COLOR=1 timeout " CASEWORK_TOOL_TIMEOUT " " CASEWORK_TOOL
                               " prefs set examples/demo/game.json k$i $i --new-key --prefs " +
                               store + " >/dev/null 2>" + failed + ".$i && rm " + failed +
                               ".$i) & done; wait";
    ASSERT_EQ(std::system(script.c_str()), 0);
    std::string failures;
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
        if (entry.path().filename().string().rfind("failed.", 0) == 0)
            failures += entry.path().filename().string() + ": " + casework::test::readAll(entry.path());
    EXPECT_EQ(failures, "");
    std::map<std::string, int> values; // in the order `show` lists them
    for (int i = 1; i <= kWriters; ++i)
        values["k" + std::to_string(i)] = i;
    std::string expected;
    for (const auto& [key, value] : values)
        expected += key + " = " + std::to_string(value) + "\n";
    EXPECT_EQ(prefs("show examples/demo/game.json --prefs " + store).out, expected);
}

} // namespace
