// `casework play --coverage` and `casework coverage`: what the demo's walkthrough reaches (checked by hand
// against the timeline), and what a second run adds when the two are merged.
#include "support/ToolFixture.h"

#include <nlohmann/json.hpp>

namespace casework::test {
namespace {

using Coverage = ToolFixture;

const std::string kWalkthrough =
    "play examples/demo/game.json --input examples/demo/walkthrough.timeline --fresh";

// The walkthrough presses "You are lying!" and the video answer, never "Calm down"; picks the first
// detainee wrongly (not the other two); picks Frame1 wrongly and wins on Frame0; picks the right evidence;
// and ends in the Bonus scene before its second entry. Of the routes the game names it takes none but
// Level1 -> Level2 and Level2 -> Bonus (Level2 -> Level2 is the restart, Boot -> Level1 the resume).
const std::string kNotReached = R"(
not reached:
  Level1: answer "Calm down and tell me more." of "l1-ask" (plain)  (Dialogs/DialogManager Dialogs[1].Answers[0])
  Level1: Identikit wrong pick: detainee 1  (MinigameCanvas1/Identikit/Identikit wrong Detainees[1])
  Level1: Identikit wrong pick: detainee 2  (MinigameCanvas1/Identikit/Identikit wrong Detainees[2])
  Level1: FingerprintСomparison wrong pick: frame 0  (MinigameCanvas1/Fingerprints/FingerprintСomparison wrong Frames[0])
  Level2: Evidence lost  (EvidencePick/Evidence lost)
  Bonus: entry "next" of scenario "bonus"  (Runner/EventsSystem Scenarios[0].EventsSettings[1])
  route Bonus -> Bonus
  route Bonus -> Level1
  route Level1 -> Bonus
  route Level2 -> Level1
)";

// The demo's README shows the report; it must be the report of today's walkthrough.
std::string readmeReport() {
    const std::string readme = readAll(CASEWORK_SOURCE_DIR "/examples/demo/README.md");
    const std::string start = "```\ncoverage of ";
    const std::size_t at = readme.find(start);
    if (at == std::string::npos) return "no report in examples/demo/README.md";
    const std::size_t from = at + 4;
    return readme.substr(from, readme.find("```\n", from) - from);
}

TEST_F(Coverage, TheWalkthroughReachesAllButAHandCheckedList) {
    const std::string file = (dir_ / "walk.json").string();
    ToolRun r = run(kWalkthrough + " --coverage " + file);
    ASSERT_EQ(r.code, 0) << r.err;
    r = run("coverage " + file);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("coverage of examples/demo/game.json (1 run): 56/62 90%\n")) << r.out;
    EXPECT_TRUE(r.out.ends_with(kNotReached)) << r.out;
    EXPECT_EQ(r.out, readmeReport());
}

TEST_F(Coverage, MergingRunsCountsWhatAnyOfThemReached) {
    const std::string walk = (dir_ / "walk.json").string(), calm = (dir_ / "calm.json").string();
    ASSERT_EQ(run(kWalkthrough + " --coverage " + walk).code, 0);
    // A second player opens the case as the walkthrough does, takes the calm answer and stops there.
    const auto timeline = file("calm.timeline", "@0.50 touch down 1 540 960\n@0.60 touch up 1\n"
                                                "@2.00 click Canvas/HintButton\n"
                                                "@10.20 click DialogCanvas/AnswerPanel/AnswerButton[0]\n");
    ASSERT_EQ(run("play examples/demo/game.json --fresh --seconds 12 --input " + timeline.string() +
                  " --coverage " + calm)
                  .code,
              0);

    const ToolRun r = run("coverage --format json " + walk + " " + calm);
    ASSERT_EQ(r.code, 0) << r.err;
    const nlohmann::json doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["runs"], 2);
    EXPECT_EQ(doc["all"], nlohmann::json::parse(R"({"reached": 57, "total": 62})"));
    const nlohmann::json& level1 = doc["scenes"][1];
    EXPECT_EQ(level1["name"], "Level1");
    EXPECT_EQ(level1["kinds"]["answer"], nlohmann::json::parse(R"({"reached": 3, "total": 3})"));
    for (const auto& missed : level1["missed"])
        EXPECT_NE(missed["kind"], "answer") << missed;

    const ToolRun bad = run("coverage " + timeline.string());
    EXPECT_EQ(bad.code, 65);
    EXPECT_NE(bad.err.find("is not a coverage file"), std::string::npos) << bad.err;
    EXPECT_EQ(run("coverage " + (dir_ / "none.json").string()).code, 66);
}

// A coverage file names its game relative to its own folder: `casework coverage FILE` finds the game from
// any folder, the coverage file's own included.
TEST_F(Coverage, AFileReadsTheSameFromAnotherFolder) {
    const std::string cov = (dir_ / "runs/run.cov").string();
    file("runs/run.cov");
    ASSERT_EQ(run(kWalkthrough + " --coverage " + cov).code, 0);
    const nlohmann::json doc = nlohmann::json::parse(readAll(cov));
    EXPECT_TRUE(std::filesystem::path(doc["game"].get<std::string>()).is_relative()) << doc["game"];
    for (const std::filesystem::path& from : {dir_, dir_ / "runs", std::filesystem::path("/")}) {
        const std::string command = "cd " + from.string() + " && " CASEWORK_TOOL " coverage " + cov + " >" +
                                    (dir_ / "out").string() + " 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << from << "\n" << readAll(dir_ / "out");
        EXPECT_NE(readAll(dir_ / "out").find("(1 run): 56/62 90%"), std::string::npos)
            << readAll(dir_ / "out");
    }
}

} // namespace
} // namespace casework::test
