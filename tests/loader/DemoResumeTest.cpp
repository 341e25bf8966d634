// The demo game played through the built `casework` tool across two runs that share one progress store:
// the first run plays the walkthrough to the Bonus scene, the second resumes there with the progress of
// the first (counters, affection) and goes on along the Bonus scene's route.
#include "support/ToolFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using casework::test::ToolRun;

/// The `Name (index N)` texts of the transcript's scene lines, in order.
std::vector<std::string> scenes(const std::string& transcript) {
    std::vector<std::string> out;
    std::istringstream lines(transcript);
    const std::string marker = "] scene: ";
    for (std::string line; std::getline(lines, line);)
        if (const auto at = line.find(marker); at != std::string::npos)
            out.push_back(line.substr(at + marker.size()));
    return out;
}

class DemoResume : public casework::test::ToolFixture {
protected:
    /// Runs `casework play examples/demo/game.json` with the test's store.
    ToolRun play(const std::string& args) {
        return run("play examples/demo/game.json --prefs " + prefs() + " " + args);
    }
    std::string prefs() const { return (dir_ / "demo.prefs").string(); }
    std::string timeline(const std::string& text) {
        std::ofstream(dir_ / "resume.timeline") << text;
        return (dir_ / "resume.timeline").string();
    }
};

TEST_F(DemoResume, ASecondRunResumesAtTheSavedSceneWithTheProgressOfTheFirst) {
    const ToolRun first = play("--input examples/demo/walkthrough.timeline --fresh");
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(scenes(first.out),
              (std::vector<std::string>{"Boot (index 0)", "Level1 (index 1)", "Level2 (index 2)",
                                        "Level2 (index 2)", "Bonus (index 3)"}));
    EXPECT_NE(first.out.find("prefs: saveScene = 3"), std::string::npos);

    // Without --fresh the boot scene opens the saved Bonus scene and writes no first-launch index; the
    // Bonus scene's tap then wins it and its route leads back to Level1.
    const ToolRun second = play("--trace --input " + timeline("@0.50 touch down 1 540 960\n"
                                                              "@0.60 touch up 1\n"
                                                              "@1.50 quit\n"));
    ASSERT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(scenes(second.out),
              (std::vector<std::string>{"Boot (index 0)", "Bonus (index 3)", "Level1 (index 1)"}));
    const auto saved = second.out.find("prefs: saveScene = ");
    ASSERT_NE(saved, std::string::npos);
    EXPECT_EQ(second.out.substr(saved, 21), "prefs: saveScene = 3\n") << second.out;
    // The counters go on from the store: five attempts were made in the first run, and the Bonus scene
    // was already counted as a level there.
    EXPECT_NE(second.out.find("info: LevelCount:3 NameLevel: Bonus levelTry: 6 LevelLoop: 0\n"),
              std::string::npos)
        << second.out;
    EXPECT_NE(second.out.find("info: LevelCount:3 NameLevel: Bonus levelTry: 6 LevelLoop: 0 Resultat: Win"),
              std::string::npos);
    EXPECT_NE(second.out.find("info: LevelCount:4 NameLevel: Level1 levelTry: 7 LevelLoop: 0\n"),
              std::string::npos);
    // The trust level reached in Level2 is still there when Level1's meter loads.
    EXPECT_NE(second.out.find("text: DialogCanvas/LoveMeter/Level = \"1\"\n"), std::string::npos);

    // --fresh forgets all of it: the game starts at Level1 as on a first launch.
    const ToolRun fresh = play("--frames 3 --fresh");
    ASSERT_EQ(fresh.code, 0) << fresh.err;
    EXPECT_EQ(scenes(fresh.out), (std::vector<std::string>{"Boot (index 0)", "Level1 (index 1)"}));
    EXPECT_NE(fresh.out.find("info: LevelCount:1 NameLevel: Level1 levelTry: 1 LevelLoop: 0\n"),
              std::string::npos);
}

} // namespace
