// `casework check` and `casework lint`: findings as warnings or errors, in the compiler form or as JSON.
#include "support/ToolFixture.h"

#include <nlohmann/json.hpp>

namespace casework::test {
namespace {

using Check = ToolFixture;

TEST_F(Check, FindingsAreWarningsUnlessWerrorOrLintAndJsonCarriesEveryField) {
    file("g/scene.json", R"({"name": "S", "objects": [{"name": "Levels", "components": [
  {"type": "ScenesManager", "NextLevel": "s"}]}]})");
    const std::string game = file("g/game.json", R"({"name": "G", "scenes": ["scene.json"]})").string();
    const std::string line =
        "scene.json:2:29: {}[CW105]: Levels/ScenesManager.NextLevel: NextLevel \"s\" is no "
        "scene of the game's manifest (did you mean \"S\"?)\n";
    // Fills the {} of the expected line, so the runs differ only in the severity word.
    auto with = [&](const std::string& severity) {
        return line.substr(0, line.find("{}")) + severity + line.substr(line.find("{}") + 2);
    };
    const std::string summary = game + ": 1 scenes, no load errors, 1 finding\n";

    ToolRun r = run("check " + game);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, with("warning") + summary);
    // The finding stays the same; only its severity and the exit code change.
    r = run("check --werror " + game);
    EXPECT_EQ(r.code, 65);
    EXPECT_EQ(r.out, with("error") + summary);
    r = run("lint " + game);
    EXPECT_EQ(r.code, 65);
    EXPECT_EQ(r.out, with("error") + summary);

    r = run("check --format json " + game);
    EXPECT_EQ(r.code, 0);
    const nlohmann::json doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["scenes"], 1);
    ASSERT_EQ(doc["findings"].size(), 1u);
    // Compares the whole object, so a missing or additional field fails too, while key order does
    // not matter. The hint is a field of its own here, not a parenthesis after the message.
    EXPECT_EQ(doc["findings"][0], nlohmann::json::parse(R"({"code": "CW105", "severity": "warning",
        "file": "scene.json", "line": 2, "column": 29, "path": "Levels/ScenesManager.NextLevel",
        "message": "NextLevel \"s\" is no scene of the game's manifest", "hint": "did you mean \"S\"?"})"));

    // The relative path works because run() changes to the source folder first.
    r = run("lint examples/demo/game.json");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out, "examples/demo/game.json: 4 scenes, no errors\n");
}

} // namespace
} // namespace casework::test
