#pragma once
// Lints a one-scene game written to a temporary folder; a scene that does not load fails the test.

#include "loader/GameFiles.h"

#include "casework/lint/Linter.h"
#include "casework/loader/Game.h"

#include <gtest/gtest.h>

namespace casework::test {

inline std::vector<Finding> lintGame(const GameFiles::Files& files) {
    GameFiles game(files);
    LoadErrors errors;
    std::unique_ptr<Game> g = Game::open(game.manifest(), errors);
    std::string loadErrors;
    for (const LoadError& e : errors.list())
        loadErrors += e.text() + "\n";
    EXPECT_TRUE(g) << loadErrors;
    return g ? Linter(*g).run() : std::vector<Finding>{};
}

inline std::vector<Finding> lintScene(const std::string& scene) {
    return lintGame({{"scene.json", scene}});
}

} // namespace casework::test
