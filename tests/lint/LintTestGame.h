#pragma once
// Lints a game written to a temporary folder (one scene, or the scenes its own "game.json" names); a scene
// that does not load fails the test. Each game is linted twice, held whole (Game::open, Linter::run) and
// read one scene at a time (Game::openEach, as `casework check` reads it), which must find the same.

#include "loader/GameFiles.h"

#include "casework/lint/Linter.h"
#include "casework/loader/Game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace casework::test {

inline std::vector<Finding> lintGame(const GameFiles::Files& files) {
    GameFiles game(files);
    LoadErrors errors;
    std::unique_ptr<Game> g = Game::open(game.manifest(), errors);
    std::string loadErrors;
    for (const LoadError& e : errors.list())
        loadErrors += e.text() + "\n";
    EXPECT_TRUE(g) << loadErrors;
    if (!g) return {};
    std::vector<Finding> findings = Linter(*g).run();

    std::optional<Linter> linter;
    LoadErrors eachErrors;
    const auto each = Game::openEach(game.manifest(), eachErrors, [&](const Game& held, int index) {
        if (!linter) linter.emplace(held);
        linter->lintScene(index);
    });
    EXPECT_TRUE(each);
    std::string whole, bySceneTexts;
    for (const Finding& f : findings)
        whole += f.text() + "\n";
    for (const Finding& f : linter ? linter->findings() : std::vector<Finding>{})
        bySceneTexts += f.text() + "\n";
    EXPECT_EQ(bySceneTexts, whole) << "read one scene at a time";
    return findings;
}

inline std::vector<Finding> lintScene(const std::string& scene) {
    return lintGame({{"scene.json", scene}});
}

/// The findings of the game at `manifest` (a copy of an example with a fault planted), one text a line; a
/// game that does not load fails the test, naming its first error, and has none.
inline std::string lintFindingsText(const std::filesystem::path& manifest) {
    LoadErrors errors;
    const std::unique_ptr<Game> game = Game::open(manifest, errors);
    EXPECT_TRUE(game) << (errors.size() ? errors.list().front().text() : "");
    std::string findings;
    for (const Finding& f : game ? Linter(*game).run() : std::vector<Finding>{})
        findings += f.text() + "\n";
    return findings;
}

} // namespace casework::test
