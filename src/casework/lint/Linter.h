#pragma once
// Linter: the findings of a game that loads: every dangling id, dead branch and soft-lock its registered
// rules (LintRules) can see. Each scene is built into a scratch world (Game::inspect) and then abandoned,
// so rules read the records with every reference resolved while no script of the game ever runs.
//
//   LoadErrors errors;
//   auto game = Game::open("examples/demo/game.json", errors);
//   for (const Finding& f : Linter(*game).run()) std::puts(f.text().c_str());

#include "casework/lint/Finding.h"

#include <vector>

namespace casework {

class Game;

class Linter {
public:
    explicit Linter(const Game& game) : game_(game) {}
    /// Every finding, scene by scene in manifest order, each scene's in the order its objects were read.
    std::vector<Finding> run() const;

private:
    const Game& game_;
};

} // namespace casework
