#pragma once
// GoldenRun: plays a timeline on a game in memory, as its golden transcript records it (traced, from an
// empty store or from a given save), for the commands that compare two versions of a game (`casework
// compat`, `casework diff`). It keeps the transcript's lines and the moments those commands look at: the
// scenes loaded and the levels started and finished.
//
//   for (const Golden& g : goldenTimelines("examples/demo/game.json")) ...   // walkthrough, walkthrough.fr
//   GoldenRun run = GoldenRun::play(*game, store, timeline, {});

#include "tool/TracedPrefsStore.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace casework {

class Game;
class PlaySession;
struct TimelineEntry;

/// A golden timeline: NAME.timeline beside its NAME.expected in the game's folder. NAME.LANG.timeline is
/// played in the language of locale/LANG.csv when the game's folder has that table.
struct Golden {
    std::filesystem::path timeline;
    std::string name;                                 ///< "walkthrough.timeline", as reports show it
    std::optional<std::filesystem::path> localeTable; ///< "locale/fr.csv", relative to the game's folder
};

/// The golden timelines of the game whose manifest is `manifest`, sorted by name.
std::vector<Golden> goldenTimelines(const std::filesystem::path& manifest);

/// Timelines named on a command line, played without a locale.
std::vector<Golden> namedTimelines(const std::vector<std::filesystem::path>& files);

/// Opens the game at `manifest` (errors printed as `play` prints them) in the language `golden` is played
/// in, the table read from the game's own folder; null with `code` set (65, 66) when it cannot be.
std::unique_ptr<Game> openGoldenGame(const std::filesystem::path& manifest, const Golden& golden, int& code);

struct GoldenRun {
    /// A level started or finished, as analytics reports it.
    struct LevelMoment {
        bool finish = false;
        std::string level;  ///< its NameLevel ("Level1")
        std::string result; ///< at a finish: "Win", "Restart", ...
        std::uint64_t frame = 0;
        std::size_t timelineDone = 0; ///< timeline actions finished by the end of that frame
        int timelineLine = 0;         ///< the line of the action running then (0: none left)
    };
    /// Called after the frame in which a level started or finished, with the session (its store as the
    /// frame committed it).
    using OnMoment = std::function<void(const LevelMoment&)>;

    struct SceneLoad {
        std::string name;
        std::uint64_t frame = 0;
    };

    std::vector<std::string> lines;  ///< the transcript, traced, as a golden records it
    std::vector<SceneLoad> scenes;   ///< the scenes loaded, in order (the boot scene first)
    std::vector<LevelMoment> levels; ///< every level start and finish
    std::string endReason;           ///< the `end` line's text
    bool failed = false;             ///< an action failed the run

    /// Plays `timeline` on `game` with `store` until it quits, nothing happens for 10 s once the timeline is
    /// done, or one of its actions has waited 60 s without a scene load (at most an hour), calling `onMoment`
    /// after each frame with a level start or finish.
    /// `lines` is filled only with `keepLines` (a long run's transcript is large; compat needs only its
    /// moments).
    static GoldenRun play(const Game& game, TracedPrefsStore& store, std::vector<TimelineEntry> timeline,
                          const OnMoment& onMoment, bool keepLines = true);
};

/// The actions of `timeline` from index `from` on, for a run that starts where an earlier one stopped at
/// frame `atFrame`: absolute times move back by `atFrame`, and the first relative action counts from the
/// new run's start.
std::vector<TimelineEntry> remainingTimeline(const std::vector<TimelineEntry>& timeline, std::size_t from,
                                             std::uint64_t atFrame);

/// The frame a transcript line is stamped with ("[f12 t=..."), or 0.
std::uint64_t lineFrame(const std::string& line);

/// Reads and parses a timeline file for a game of `frameTime`: 0, or, with the problems printed to stderr as
/// `play` prints them, 66 when it cannot be read and 65 when it has errors.
int readTimeline(const std::filesystem::path& path, double frameTime, std::vector<TimelineEntry>& out);

} // namespace casework
