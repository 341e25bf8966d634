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
// Each run records what it reached (ExploreRun::covered); the report counts it per item and lists what no
// run reached with why (ExploreReport.h). With --guided, runs start from mutations of earlier runs that
// reached something new (ExploreSearch.h); --check states invariants a run must keep (ExploreChecks.h);
// --shard K/N plays a deterministic part of the runs, and `explore merge` joins the parts' reports.
//
// For every distinct soft-lock (the scene and the scenario entries it stopped at), every check broken and
// every crash, the shortest run that met it is written to DIR as a timeline that reproduces it from a fresh
// store, shrunk by delta debugging (DeltaDebug.h) to the fewest lines that still stall at the same place in
// the same frame, break the same check, or die by the same signal.

#include "tool/ExploreSearch.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace casework {

class Game;

struct ExploreOptions {
    std::filesystem::path game;
    int runs = 100; ///< with --guided, the budget: at most this many runs
    std::uint64_t seed = 1;
    double stallSeconds = 30.0; ///< --seconds: no progress for this long is a soft-lock
    int jobs = 0;               ///< 0: one per core
    std::filesystem::path out = "explore-out";
    bool guided = false;              ///< coverage-guided search (ExploreSearch.h) instead of random runs
    bool untilCovered = false;        ///< guided, and stop once every reachable item is reached
    std::vector<std::string> checks;  ///< --check TEXT (ExploreChecks.h)
    std::filesystem::path checksFile; ///< --checks FILE (empty: none)
    int shard = 0, shards = 1;        ///< --shard K/N: this machine plays the runs i with i % N == K - 1
    std::vector<std::filesystem::path> reports; ///< --report FILE: .json (the report) or .html (a page)
};

/// `casework explore merge REPORTS... --out DIR`: the report of all the shards' runs, as one machine
/// running them all writes it (report.json and the reproducers in DIR, and `reports` as for explore).
struct ExploreMergeOptions {
    std::vector<std::filesystem::path> inputs;
    std::filesystem::path out = "explore-out";
    std::vector<std::filesystem::path> reports;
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
    /// What the run reached, as "scene NAME", "route A -> B", "SCENE: KEY" (StoryMap's keys) and
    /// "value KEY LO..HI" (a stored number's range of ten); sorted.
    std::vector<std::string> covered;
    /// The lowest and highest whole number each stored key was written with: what the guided search
    /// rewards besides new items (ExploreSearch.h). Not in the report.
    ValuePeaks peaks;
    std::string lastResult; ///< the result of the last level finished ("Win", ...); empty: none
    int adsWatched = 0;     ///< ads that were on screen and closed
    std::string brokenCheck, brokenDetail; ///< the first check the run broke (it stopped there)
    /// A guided run: the frame its mutated start had played by, before which it meets no soft-lock.
    std::uint64_t held = 0;
    /// How the run ended: "stuck" (a soft-lock), "crashed", "broken" (a check), "won" / "lost" (by the
    /// last level it finished), else "quit" (no level finished).
    std::string end() const;
};

/// Plays run `index` of `options` in this process.
ExploreRun exploreRun(const Game& game, const ExploreOptions& options, int index);

/// Plays every run, prints the summary table, writes DIR/report.json and the reproducers; the exit code.
int explore(const ExploreOptions& options);

/// Merges shard reports; the exit code (as explore's, 2 for reports that do not belong together).
int exploreMerge(const ExploreMergeOptions& options);

} // namespace casework
