// `casework compat`: saves of the demo's goldens resumed in an unchanged copy and in an update that breaks
// them, the old version taken from git, and the rules of a break on saves made by hand.
#include "DemoVersions.h"
#include "tool/SaveCheck.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

using casework::test::ToolRun;

// The output of a shell command.
std::string readAllCommand(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[256];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

class Compat : public casework::test::DemoVersions {};

TEST_F(Compat, AnUnchangedCopyHasNoBreakInAnySaveOfEitherGolden) {
    const std::string v1 = copyDemo("v1").string();
    const ToolRun r = run("compat examples/demo/game.json " + v1);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "compat: 0 breaks in 14 saves of 2 timelines (examples/demo/game.json -> " + v1 + ")\n");
}

TEST_F(Compat, AnUpdateThatBreaksSavesIsReportedAtEachSaveWhereABreakFirstShows) {
    const std::string v2 = makeV2("v2").string();
    const ToolRun r =
        run("compat examples/demo/game.json " + v2 + " --input examples/demo/walkthrough.timeline");
    EXPECT_EQ(r.code, 1) << r.err;
    // Saves in Level1 still work: the renamed scene is where the route leads, at the same place. A save in
    // Level2 names a scene that is gone, and its win now leads to Level1; a save in Bonus opens nothing.
    EXPECT_EQ(
        r.out,
        "examples/demo/walkthrough.timeline:51: save at the start of Level2, f1586: the saved scene name "
        "\"Level2\" (CurretIndexScene) is no scene of the new version (and at 3 later saves)\n"
        "examples/demo/walkthrough.timeline:51: save at the start of Level2, f1586: the route leads "
        "elsewhere: after Level2 the old version went to Bonus, the new one to Level1 (and at 1 later "
        "save)\n"
        "examples/demo/walkthrough.timeline:106: save at the start of Bonus, f3051: the saved scene name "
        "\"Bonus\" (CurretIndexScene) is no scene of the new version\n"
        "examples/demo/walkthrough.timeline:106: save at the start of Bonus, f3051: the saved scene index "
        "saveScene = 3 (Bonus in the old version) is past the new version's 3 scenes\n"
        "examples/demo/walkthrough.timeline:106: save at the start of Bonus, f3051: the save resumes in "
        "no scene: the old version opened Bonus\n"
        "compat: 5 breaks in 7 saves of 1 timeline (examples/demo/game.json -> " +
            v2 + ")\n");
}

TEST_F(Compat, TheOldVersionComesFromAGitRevisionCheckedOutApart) {
    const std::filesystem::path repo = dir_ / "repo";
    std::filesystem::create_directories(repo);
    const std::filesystem::path game = makeV2("repo/game");
    // v1 committed and tagged, v2 left in the work tree: --old v1 compares the two.
    const std::string git = "git -C " + repo.string() + " -c user.name=t -c user.email=t@t ";
    ASSERT_EQ(std::system((git + "init -q").c_str()), 0);
    std::filesystem::rename(repo / "game", dir_ / "v2");
    copyDemo("repo/game");
    ASSERT_EQ(std::system((git + "add -A && " + git + "commit -qm v1 && " + git + "tag v1").c_str()), 0);
    std::filesystem::remove_all(repo / "game");
    std::filesystem::rename(dir_ / "v2", repo / "game");
    const std::string status = readAllCommand(git + "status --porcelain");

    const ToolRun r = run("compat --old v1 " + game.string() + " --input examples/demo/walkthrough.timeline");
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.out.find("compat: 5 breaks in 7 saves of 1 timeline (v1 ("), std::string::npos) << r.out;
    // The repository is as it was: its index and work tree untouched, no checkout left behind.
    EXPECT_EQ(readAllCommand(git + "status --porcelain"), status);
    EXPECT_EQ(run("compat --old HEAD " + game.string() + " " + game.string()).code, 2);
    // diff takes the old version the same way.
    const ToolRun diff =
        run("diff --old v1 " + game.string() + " --input examples/demo/walkthrough.timeline");
    EXPECT_EQ(diff.code, 1) << diff.err;
    EXPECT_NE(diff.out.find("\n  ~ Interrogation: scene Interrogation (was: scene Level2)\n"),
              std::string::npos)
        << diff.out;

    struct Bad {
        const char* revision;
        int code;
        const char* message;
    };
    for (const Bad& b :
         {Bad{"nosuch", 66, "names no commit"}, Bad{"--output=/tmp/x", 66, "is not a revision name"},
          Bad{"'v1;touch x'", 66, "is not a revision name"}, Bad{"v1..main", 66, "is not a revision name"}}) {
        const ToolRun bad = run(std::string("compat --old=") + b.revision + " " + game.string());
        EXPECT_EQ(bad.code, b.code) << b.revision;
        EXPECT_NE(bad.err.find(b.message), std::string::npos) << b.revision << ": " << bad.err;
    }
}

TEST_F(Compat, WhatCannotBeComparedEndsWithItsExitCodeAndWhy) {
    file("bare/game.json", R"({"name": "Bare", "scenes": ["s.json"]})");
    file("bare/s.json", R"({"name": "S", "objects": []})");
    const std::string bare = (dir_ / "bare/game.json").string();
    struct Case {
        std::string args;
        int code;
        std::string message;
    };
    for (const Case& c :
         {Case{"compat examples/demo/game.json", 2, "give OLD_GAME and NEW_GAME"},
          Case{"diff examples/demo/game.json", 2, "give OLD_GAME and NEW_GAME"},
          Case{"compat examples/demo/game.json nowhere/game.json", 66, "cannot open the manifest"},
          Case{"compat " + bare + " " + bare, 2, "has no golden timeline"},
          Case{"compat examples/demo/game.json examples/demo/game.json --input nowhere.timeline", 66,
               "cannot open the timeline nowhere.timeline"}}) {
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    }
}

// Resumed runs made by hand: which keys the old and the new version read, where they went.
TEST(SaveCheck, AKeyTheOldVersionReadAndTheNewOneNoLongerReadsOrReadsAsAnotherTypeIsABreak) {
    using casework::GoldenRun;
    using casework::TracedPrefsStore;
    using Type = TracedPrefsStore::ReadType;
    const std::vector<std::string> scenes = {"Boot", "Level1"};
    GoldenRun played;
    played.scenes = {{"Boot", 0}, {"Level1", 1}};
    const TracedPrefsStore::Values save = {
        {"AddLevelCount", 2}, {"Mood", std::string("calm")}, {"Unread", 1}};
    const TracedPrefsStore::Reads oldReads = {{"AddLevelCount", {Type::Int}}, {"Mood", {Type::String}}};
    struct Case {
        const char* name;
        TracedPrefsStore::Reads newReads;
        std::vector<std::string> breaks;
    };
    const Case cases[] = {
        {"the same reads", oldReads, {}},
        {"a key no longer read",
         {{"Mood", {Type::String}}},
         {"the stored key AddLevelCount = 2 is no longer read (int)"}},
        {"a key read as the other type",
         {{"AddLevelCount", {Type::Int}}, {"Mood", {Type::Int}}},
         {"the stored key Mood = \"calm\" is stored as string and now read as int (it gets the default)"}},
        // A key the old version never read is nobody's business.
        {"both types read", {{"AddLevelCount", {Type::Int, Type::String}}, {"Mood", {Type::String}}}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(casework::saveBreaks(save, {scenes, played, oldReads}, {scenes, played, c.newReads}),
                  c.breaks)
            << c.name;
}

TEST(SaveCheck, ARenamedSceneIsTheSameRouteAndALevelTheNewVersionNoLongerWinsIsABreak) {
    using casework::GoldenRun;
    const casework::TracedPrefsStore::Reads none;
    auto played = [](std::vector<GoldenRun::SceneLoad> scenes, std::vector<GoldenRun::LevelMoment> levels) {
        GoldenRun run;
        run.scenes = std::move(scenes);
        run.levels = std::move(levels);
        return run;
    };
    const std::vector<std::string> before = {"Boot", "Hall", "Cellar"}, after = {"Boot", "Lobby", "Cellar"};
    const GoldenRun won = played({{"Boot", 0}, {"Hall", 1}, {"Cellar", 40}}, {{true, "L1", "Win", 40}});
    // The old Hall is the new Lobby (renamed at its place): the same route, the level won the same.
    const GoldenRun renamed = played({{"Boot", 0}, {"Lobby", 1}, {"Cellar", 40}}, {{true, "L1", "Win", 40}});
    EXPECT_EQ(casework::saveBreaks({}, {before, won, none}, {after, renamed, none}),
              std::vector<std::string>{});
    // The new version stays in the level: lost, not won.
    GoldenRun stuck = played({{"Boot", 0}, {"Lobby", 1}}, {{true, "L1", "Restart", 30}});
    stuck.failed = true;
    stuck.endReason = "line 7: answer \"Go\": no such answer";
    EXPECT_EQ(
        casework::saveBreaks({}, {before, won, none}, {after, stuck, none}),
        (std::vector<std::string>{"the level L1 can no longer be finished from this save (the old version "
                                  "won it at f40) (the run stopped at line 7: answer \"Go\": no such "
                                  "answer)"}));
    // The win leads elsewhere.
    const GoldenRun elsewhere = played({{"Boot", 0}, {"Lobby", 1}, {"Boot", 40}}, {{true, "L1", "Win", 40}});
    EXPECT_EQ(
        casework::saveBreaks({}, {before, won, none}, {after, elsewhere, none}),
        (std::vector<std::string>{
            "the route leads elsewhere: after Hall the old version went to Cellar, the new one to Boot"}));
    // A run that never left its boot scene, old or new, tells nothing of routes.
    const GoldenRun booted = played({{"Boot", 0}}, {});
    EXPECT_EQ(casework::saveBreaks({}, {before, booted, none}, {after, booted, none}),
              std::vector<std::string>{});
}

} // namespace
