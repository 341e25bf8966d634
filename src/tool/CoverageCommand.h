#pragma once
// `casework coverage FILE... [--game GAME] [--format text|json]`: merges the coverage files of runs
// (`casework play --coverage FILE`) and reports, scene by scene, how much of the story they reached and
// what no run reached.
//
//   casework play examples/demo/game.json --input examples/demo/walkthrough.timeline --fresh --coverage
//   run.json casework coverage run.json

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace casework {

/// The coverage files of runs of one game, merged.
struct CoverageRuns {
    std::string game; ///< the manifest the first file names
    std::map<std::string, std::set<std::string>>
        scenes; ///< scene -> keys reached (a loaded scene is present)
    std::set<std::string> routes;
    /// Reads and merges `files`; false (reported on stderr, `code` set to 65 or 66) when one cannot be read
    /// or is not a coverage file.
    bool read(const std::vector<std::filesystem::path>& files, int& code);
    bool reached(const std::string& scene, const std::string& key) const;
};

struct CoverageOptions {
    std::vector<std::filesystem::path> files;
    std::optional<std::filesystem::path> game; ///< default: the game the first file names
    bool json = false;
};

/// 0 on success; 65 when a file is not a coverage file or the game does not load; 66 when a file cannot
/// be read.
int coverageCommand(const CoverageOptions& options);

} // namespace casework
