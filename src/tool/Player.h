#pragma once
// Player: plays a game headless on the simulated clock with an input timeline, printing its transcript.

#include "tool/Transcript.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace casework {

class Game;

class LoadErrors;

struct PlayOptions {
    /// Which logged lines make a run fail (exit 1), the first of them repeated at the end.
    enum class FailOn { Never, Error, Warning };
    std::filesystem::path game;
    std::optional<std::filesystem::path> input;
    std::optional<double> seconds;
    std::optional<std::uint64_t> frames;
    double idleSeconds = 10.0;  ///< without limits: stop after this long without input or scene load
    double maxSeconds = 3600.0; ///< without limits: never play longer than this
    Transcript::Format format = Transcript::Format::Text;
    bool trace = false;
    /// With trace (--trace=lines): speeches once typed, dialogue lines, repeated info lines folded.
    bool traceLines = false;
    std::optional<std::filesystem::path> prefs; ///< default: defaultPrefsPath(game name)
    /// Start from an empty store: `prefs` is emptied first; without `prefs` the store is kept in memory
    /// and nothing on disk is read or written.
    bool fresh = false;
    std::optional<std::filesystem::path> expect;
    std::optional<std::filesystem::path> analytics;
    /// A translation table to play with (see loadLocale in casework/locale/Translation.h).
    std::optional<std::filesystem::path> locale;
    bool colour = false;
    /// Dumped at the end of the run, as the timeline's `dump` action takes them ("PATH [subtree]",
    /// "statics").
    std::vector<std::string> dumps;
    /// Print a summary of the run to stderr at the end (scenes, levels won and lost, answers, errors).
    bool summary = false;
    /// Error: any `error` line; Warning: also any warning (`timeline` and `warning` lines).
    FailOn failOn = FailOn::Never;
    /// Play on past timeline actions that cannot be carried out (each a `timeline` line) and pass a run
    /// whose timeline did not finish. Without it such a run fails (exit 1), naming the line.
    bool keepGoing = false;
    /// Where to write what the run reached (see CoverageRecorder); none: not recorded.
    std::optional<std::filesystem::path> coverage;
};

/// Plays; returns the exit code (see ExitCode.h). Diagnostics go to stderr, the transcript to stdout.
int play(const PlayOptions& options);
/// The folder of the game at `manifest` as messages name it: the manifest's folder as typed
/// ("examples/tutorial"), or for a manifest that is a symlink the real one's, from the current folder.
std::filesystem::path shownFolder(const std::filesystem::path& manifest);
/// `file` as the game names it ("scenes/case.json"), as messages show it: from the current folder, as
/// compilers print paths ("examples/tutorial/scenes/case.json"), so that a terminal or an editor opens it.
std::string shownFile(const std::filesystem::path& folder, const std::string& file);
/// Opens the game at `manifest`, printing every load error to stderr (files named by shownFile); null on
/// failure, with `code` set to 65 (errors in its files) or 66 (the manifest cannot be read). With `visit`,
/// the game is read one scene at a time and shown to it (Game::openEach).
std::unique_ptr<Game> openGame(const std::filesystem::path& manifest, int& code,
                               const std::function<void(const Game&, int)>* visit = nullptr);
/// Makes `game` speak the language of `opt.locale` (when set), printing to stderr the lines that keep their
/// authored text (the first of them in `firstFinding`); 0, or the exit code (65, 66) after reporting why
/// the table cannot be used.
int useLocale(const PlayOptions& opt, Game& game, std::string& firstFinding);
/// The exit code of a file (a translation table, a dialogue script) that was refused with `errors`: 66 when
/// the file cannot be opened, 65 when what it holds is wrong.
int localeExitCode(const LoadErrors& errors);
/// `text` (an echo of a line of an input file: a timeline error, a diff against --expect) with the
/// game's secrets (the advertising service's key) written as <sdkKey>, since a manifest given by mistake
/// as such a file would otherwise print its key on the terminal and in CI logs. A key shorter than 4
/// bytes is not looked for (it would match ordinary text).
std::string withoutSecrets(std::string text, const Game& game);
/// Where the progress store of a game lives by default: $XDG_DATA_HOME/casework/<name>.prefs, with
/// $XDG_DATA_HOME defaulting to $HOME/.local/share (and to the current folder without HOME).
std::filesystem::path defaultPrefsPath(const std::string& gameName);

} // namespace casework
