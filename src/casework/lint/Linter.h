#pragma once
// Linter: the findings of a game that loads: every dangling id, dead branch and soft-lock its registered
// rules (LintRules) can see. Each scene is built into a scratch world (Game::inspect) and then abandoned,
// so rules read the records with every reference resolved while no script of the game ever runs.
//
//   LoadErrors errors;
//   auto game = Game::open("examples/demo/game.json", errors);
//   for (const Finding& f : Linter(*game).run()) std::puts(f.text().c_str());
//
// A game read one scene at a time (Game::openEach) is linted scene by scene as it is read:
//
//   std::optional<Linter> linter;
//   auto game = Game::openEach(manifest, errors, [&](const Game& g, int index) {
//       if (!linter) linter.emplace(g);
//       linter->lintScene(index);
//   });
//   std::vector<Finding> findings = linter ? linter->findings() : std::vector<Finding>();
//
// Between scenes it keeps the findings so far and what the whole game's rules need (AssetFindings), none
// of a scene's records.

#include "casework/lint/AssetFindings.h"
#include "casework/lint/Finding.h"
#include "casework/lint/NameIndex.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace casework {

class Game;

class Linter {
public:
    /// Lints `game`, which must outlive the linter; every scene name of the game is known by now.
    explicit Linter(const Game& game);
    /// Every finding of a game that holds every scene (Game::open): lintScene() of each scene in manifest
    /// order, then findings().
    std::vector<Finding> run();
    /// Lints scene `index`, which the game holds now; its findings follow those of the scenes linted before,
    /// in the order its objects were read, but for those of a part an earlier scene included too (once).
    void lintScene(int index);
    /// The findings of the scenes linted, then those about the game as a whole (assets no scene used); the
    /// linter is then spent.
    std::vector<Finding> findings();

private:
    const Game& game_;
    NameIndex sceneNames_;
    AssetFindings assets_;
    std::vector<Finding> out_;
    std::unordered_set<std::string> seen_; // the findings in out_, to report a shared part's once
};

} // namespace casework
