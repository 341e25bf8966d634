// `casework play`: plays a game headless from its boot scene (or in the terminal with --interactive).
#include "casework/host/TimelineActions.h"
#include "tool/Command.h"
#include "tool/Player.h"
#include "tool/TerminalPlayer.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace casework {

namespace {

// Builds the footer of `play --help` from the list TimelineActions::all() returns, one indented
// usage line per action, so an action in that list is documented without a change here.
std::string actionsHelp() {
    std::string out = "Timeline actions:";
    for (const TimelineActions::Action* a : TimelineActions::all())
        out += "\n  " + a->usage;
    return out + "\n(see docs/player.md).";
}

// define() hands CLI11 references to these members and parsing fills them, so the object must
// outlive the parse. Options whose values are words (format, trace, fail-on) are kept as text and
// translated by run(); the others land straight in `play_` or `terminal_`.
class PlayCommand final : public Command {
public:
    CLI::App* define(CLI::App& app) override;
    int run() override;

private:
    PlayOptions play_;
    std::string format_ = "text";
    // Empty when --fail-on is not given, which run() turns into FailOn::Never.
    std::string failOn_;
    // Three states: empty (no --trace), "all" or "lines".
    std::string trace_;
    bool interactive_ = false;
    // Used by run() only with --interactive; --record and --transcript, which fill it, are refused
    // without that flag.
    InteractiveOptions terminal_;
};

// Declares the options and the rules between them. CLI11 applies those rules while parsing, so
// run() does not check again for a word outside a list or for flags that cannot go together.
CLI::App* PlayCommand::define(CLI::App& app) {
    CLI::App* cmd = app.add_subcommand(
        "play", "Play GAME (a game.json manifest) from its boot scene; the transcript goes to stdout.");
    cmd->add_option("GAME", play_.game, "the game's manifest")->required();
    cmd->add_option("--input", play_.input, "input timeline file");
    // Only the lower bound is checked here. The upper one depends on the frame time in the game's
    // manifest, so stopRules() checks the value again once the game is open.
    cmd->add_option("--seconds", play_.seconds, "stop after N seconds of real (simulated) time")
        ->check(CLI::PositiveNumber);
    // Together with --seconds the smaller limit wins: at a frame time of 0.02 s, `--seconds 2
    // --frames 150` stops after 100 frames.
    cmd->add_option("--frames", play_.frames, "stop after N frames")->check(CLI::PositiveNumber);
    cmd->add_option("--idle", play_.idleSeconds,
                    "without --seconds/--frames: stop after N seconds without input left or a scene load "
                    "(default 10)")
        ->check(CLI::PositiveNumber);
    cmd->add_option("--format", format_, "transcript format: text (default) or jsonl")
        ->check(CLI::IsMember({"text", "jsonl"}));
    // The braces give the value a bare `--trace` stores, "all"; `--trace=lines` stores "lines"
    // instead. The value needs the equals sign, since a flag does not take the next word as its
    // value.
    cmd->add_flag("--trace{all}", trace_,
                  "also show scenario moves, callback lists, text changes, delayed calls, clicks; "
                  "--trace=lines shows each speech once typed (say: executor: \"text\") instead of its "
                  "typing, which dialogue started and which answer was chosen (dialogue:), and folds "
                  "repeated info lines into one with a count (text format)")
        ->check(CLI::IsMember({"all", "lines"}));
    cmd->add_option("--prefs", play_.prefs,
                    "progress store (SQLite) file; default $XDG_DATA_HOME/casework/<game name>.prefs "
                    "($XDG_DATA_HOME defaults to ~/.local/share)");
    cmd->add_flag(
        "--fresh", play_.fresh,
        "start from an empty progress store: with --prefs FILE, FILE is emptied first (exit 74 when "
        "it cannot be); without, the run keeps its store in memory and leaves the one on disk "
        "untouched");
    cmd->add_option("--expect", play_.expect,
                    "compare the transcript with this file; exit 1 with a diff when different");
    cmd->add_option("--analytics", play_.analytics,
                    "append the mobile analytics events to this file as JSON lines");
    cmd->add_flag("--summary", play_.summary,
                  "at the end, print the scenes loaded, the levels won and lost, the answers chosen and the "
                  "error lines to stderr");
    cmd->add_option(
        "--locale", play_.locale,
        "play with the translated texts of this table (CSV, from casework strings extract); lines "
        "it lacks keep their authored text, each reported on stderr");
    cmd->add_option("--dump", play_.dumps,
                    "at the end, dump the object at PATH (\"PATH subtree\": and everything below it; "
                    "\"statics\": the static state); repeatable");
    cmd->add_option("--fail-on", failOn_,
                    "exit 1 when the run logs an error line (error), or an error or a warning line "
                    "(warning: timeline and warning lines); the first such line is repeated on stderr")
        ->check(CLI::IsMember({"error", "warning"}));
    cmd->add_flag(
        "--keep-going", play_.keepGoing,
        "play on past a timeline action that cannot be carried out (a timeline line) and pass a run "
        "that ends before its timeline does; without it either fails the run (exit 1), naming the "
        "line");
    cmd->add_option("--coverage", play_.coverage,
                    "write what the run reached (scenario entries, dialogues, speeches, answers, mini-game "
                    "outcomes, scenes, routes) to FILE, for `casework coverage`");
    // The pointer is kept because the options below state their rules against this flag.
    CLI::Option* interactive = cmd->add_flag(
        "--interactive", interactive_,
        "play in the terminal: type commands (a number for an answer, answer \"...\", tap PATH, wait 2, "
        "until ..., dump PATH, undo, quit; help lists them); the screen shows each speech once typed, the "
        "answers, the open mini-game and what can be pressed. Starts from the progress store as play does "
        "but never writes it");
    cmd->add_option(
           "--record", terminal_.record,
           "with --interactive: write what was played as a timeline (replays to the same transcript)")
        ->needs(interactive);
    cmd->add_option(
           "--transcript", terminal_.transcript,
           "with --interactive: write the run's transcript to this file (--trace and --format apply)")
        ->needs(interactive);
    // These options must already be defined, because get_option() throws for a name it does not
    // know; a new one goes above this loop. The exclusion works both ways, whichever flag is typed
    // first.
    for (const char* flag : {"--input", "--expect", "--seconds", "--frames", "--dump", "--fail-on",
                             "--analytics", "--coverage", "--keep-going"})
        interactive->excludes(cmd->get_option(flag));
    cmd->footer(actionsHelp());
    return cmd;
}

// Turns the parsed words into PlayOptions, then hands over to one of the two players, whose result
// is the exit code. The checks in define() leave only known words, so the last branch of each
// choice means the option's default.
int PlayCommand::run() {
    play_.format = format_ == "jsonl" ? Transcript::Format::Jsonl : Transcript::Format::Text;
    // Both forms of --trace switch tracing on, and "lines" also sets the second field: no flag
    // gives false/false, "all" gives true/false, "lines" gives true/true.
    play_.trace = !trace_.empty();
    play_.traceLines = trace_ == "lines";
    play_.failOn = failOn_ == "error"     ? PlayOptions::FailOn::Error
                   : failOn_ == "warning" ? PlayOptions::FailOn::Warning
                                          : PlayOptions::FailOn::Never;
    // Has to come after the assignments above, because --format and --trace apply to the
    // interactive transcript too.
    if (interactive_) return playInteractive(play_, terminal_);
    // Colour needs a terminal on stdout, so a transcript sent to a file or a pipe holds plain text
    // that can be compared. NO_COLOR turns it off by being set at all, even to an empty value.
    play_.colour = !std::getenv("NO_COLOR") && isatty(fileno(stdout));
    return casework::play(play_);
}

// The function builds a new PlayCommand at each call, so no option values carry over from one
// command object to the next.
const CommandRegistration kPlay{kOrderPlay, "play", [] { return std::unique_ptr<Command>(new PlayCommand); }};

} // namespace

} // namespace casework
