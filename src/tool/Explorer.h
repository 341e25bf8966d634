#pragma once
// Explorer: `casework explore GAME`: plays a game many times by itself (ExploreBot) to learn whether any
// way through it gets stuck. Each run starts from a fresh store with its own seed (derived from --seed and
// the run's number) and skill, and ends at a soft-lock (no scenario move, no scene load and no ad on screen
// for --seconds) or at the story's end (the same stall once the story is over: see ExploreRun::ended), or
// after kRunSeconds. Runs go to worker processes (--jobs); a run depends only on its
// seed, so the report is the same whatever the number of workers. A worker that dies takes only its
// current run down: it is reported as a crash and a new worker takes the rest. With one job, or where no
// worker can be started (no fork, as in a browser), the runs play in this process, to the same report.
//
// For every distinct soft-lock (the scene and the scenario entries it stopped at) the shortest run that met
// it is written to DIR as a timeline that reproduces it from a fresh store, minimised: actions are dropped
// one by one, from the last, while a replay still stalls at the same place in the same frame.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace casework {

class Game;

struct ExploreOptions {
    std::filesystem::path game;
    int runs = 100;
    std::uint64_t seed = 1;
    double stallSeconds = 30.0; ///< --seconds: no progress for this long is a soft-lock
    int jobs = 0;               ///< 0: one per core
    std::filesystem::path out = "explore-out";
};

/// A run longer than this ends as played through (seconds of real time).
constexpr double kRunSeconds = 300.0;

/// What one run found.
struct ExploreRun {
    int index = 0;
    std::uint64_t seed = 0;
    double skill = 1.0;
    std::vector<std::string> scenes; ///< scenes reached, in the order first loaded
    int won = 0, lost = 0;           ///< levels ended with "Win" / with another result
    std::vector<std::string> errors; ///< distinct error lines, in order
    bool crashed = false;
    bool softLock = false;
    /// Stalled at the story's end, which is no soft-lock: in the game's last scene, every scenario there
    /// over (an entry that leads nowhere, no countdown, no step still on) and nothing left to act on.
    bool ended = false;
    std::uint64_t frames = 0;     ///< frames played (at the soft-lock: the frame it was seen)
    std::uint64_t stallFrame = 0; ///< the last frame with progress before a soft-lock
    std::string where;            ///< the soft-lock's place: scene and scenario entries
    /// At a soft-lock: what the player could still act on, a line each ("answer TEXT", "open PATH" for an
    /// open mini-game, "overlay PATH", "dialogue ID"); the report lists it with the soft-lock.
    std::string choices;
    std::string timeline; ///< every action of the run, as a timeline
};

/// Plays run `index` of `options` in this process.
ExploreRun exploreRun(const Game& game, const ExploreOptions& options, int index);

/// Plays every run, prints the summary table, writes DIR/report.json and the reproducers; the exit code.
int explore(const ExploreOptions& options);

} // namespace casework
