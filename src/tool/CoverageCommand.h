#pragma once
// `casework coverage FILE... [--game GAME] [--format text|json]`: merges the coverage files of runs
// (`casework play --coverage FILE`) and reports, scene by scene, how much of the story they reached and
// what no run reached.
//
//   casework play examples/demo/game.json --input examples/demo/walkthrough.timeline --fresh --coverage
//   run.json casework coverage run.json

#include <filesystem>
#include <optional>
#include <vector>

namespace casework {

struct CoverageOptions {
    std::vector<std::filesystem::path> files;
    std::optional<std::filesystem::path> game; ///< default: the game the first file names
    bool json = false;
};

/// 0 on success; 65 when a file is not a coverage file or the game does not load; 66 when a file cannot
/// be read.
int coverageCommand(const CoverageOptions& options);

} // namespace casework
