// casework: plays, checks and describes games made of scene files.
#include "casework/host/TimelineActions.h"
#include "casework/loader/SceneSchema.h"
#include "tool/CoverageCommand.h"
#include "tool/DialogueCommand.h"
#include "tool/ExitCode.h"
#include "tool/Explorer.h"
#include "tool/LintCommand.h"
#include "tool/Player.h"
#include "tool/PrefsCommand.h"
#include "tool/StoryGraph.h"
#include "tool/StringsCommand.h"
#include "tool/TerminalPlayer.h"
#include "tool/ViewCommand.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#ifndef CASEWORK_VERSION
// Used only when the build does not define the macro; `--version` then prints "casework unknown".
// A value given by the build has to be a string literal too, since main() appends it to a
// std::string.
#define CASEWORK_VERSION "unknown"
#endif

namespace {

// Printed verbatim under the top-level help, so the line breaks and the indentation here are what
// the user sees. The numbers are typed by hand, not taken from the exit_code constants: a code
// that changes there has to be changed here as well.
const char* const kExitCodes = R"(Exit codes:
  0   done (and the transcript matches --expect)
  1   the transcript differs from --expect (a unified diff is printed to stderr), a timeline action
      failed the run, the run logged a line that --fail-on names, explore found a soft-lock or a
      crash, or prefs get found no such key
  2   usage error
  65  errors in the game's files or in the timeline (all of them are printed to stderr)
  66  the manifest, the timeline or the expected transcript cannot be read
  74  the progress store, the analytics file or the transcript (stdout) cannot be opened or written
      (a run stops at the end of the frame in which its store lost a write), or --fresh cannot
      empty the progress store)";

// Builds the list from the table of actions itself, so an action added to TimelineActions::all()
// turns up in `play --help` without an edit here.
std::string actionsHelp() {
    std::string out = "Timeline actions:";
    // Each usage goes on a line of its own, indented by two spaces; the line break comes first
    // because the heading has none.
    for (const casework::TimelineActions::Action* a : casework::TimelineActions::all())
        out += "\n  " + a->usage;
    return out + "\n(see docs/player.md).";
}

} // namespace

// Works in three stages: bind every option to a local variable, parse once, then run the command
// that was named. The parser keeps references to these locals and writes to them inside
// app.parse(), so each has to live in main() itself, and an option that is not given leaves its
// variable at the value set here or in the options struct. Every path ends by returning the
// command's exit code.
int main(int argc, char** argv) {
    using namespace casework;
    CLI::App app(
        "casework: plays a game made of scene files headless, checks its files, prints the scene schema.",
        "casework");
    app.set_version_flag("--version", std::string("casework ") + CASEWORK_VERSION);
    // Exactly one command has to be named; none at all is a parse error and so exit code 2. The
    // end of main() relies on this: when no other command matched, it must be `play`.
    app.require_subcommand(1);
    app.footer(kExitCodes);

    PlayOptions play;
    // The format and the --fail-on level are read as text and turned into enum values after
    // parsing, once the parser has refused unknown words.
    std::string format = "text";
    std::string failOn;
    CLI::App* playCmd = app.add_subcommand(
        "play", "Play GAME (a game.json manifest) from its boot scene; the transcript goes to stdout.");
    playCmd->add_option("GAME", play.game, "the game's manifest")->required();
    playCmd->add_option("--input", play.input, "input timeline file");
    // The check runs while parsing, so 0 or a negative number ends as a usage error before a game
    // is loaded.
    playCmd->add_option("--seconds", play.seconds, "stop after N seconds of real (simulated) time")
        ->check(CLI::PositiveNumber);
    playCmd->add_option("--frames", play.frames, "stop after N frames")->check(CLI::PositiveNumber);
    playCmd
        ->add_option("--idle", play.idleSeconds,
                     "without --seconds/--frames: stop after N seconds without input left or a scene load "
                     "(default 10)")
        ->check(CLI::PositiveNumber);
    playCmd->add_option("--format", format, "transcript format: text (default) or jsonl")
        ->check(CLI::IsMember({"text", "jsonl"}));
    // One string carries three states: empty when the flag is absent, "all" for a bare --trace,
    // "lines" for --trace=lines. The part in braces is the value a bare flag gets; another value
    // has to be attached with an equals sign, because a flag does not take the next word.
    std::string trace;
    playCmd
        ->add_flag("--trace{all}", trace,
                   "also show scenario moves, callback lists, text changes, delayed calls, clicks; "
                   "--trace=lines shows each speech once typed (say: executor: \"text\") instead of its "
                   "typing, which dialogue started and which answer was chosen (dialogue:), and folds "
                   "repeated info lines into one with a count (text format)")
        ->check(CLI::IsMember({"all", "lines"}));
    playCmd->add_option("--prefs", play.prefs,
                        "progress store (SQLite) file; default $XDG_DATA_HOME/casework/<game name>.prefs "
                        "($XDG_DATA_HOME defaults to ~/.local/share)");
    playCmd->add_flag(
        "--fresh", play.fresh,
        "start from an empty progress store: with --prefs FILE, FILE is emptied first (exit 74 when it "
        "cannot be); "
        "without, the run keeps its store in memory and leaves the one on disk untouched");
    playCmd->add_option("--expect", play.expect,
                        "compare the transcript with this file; exit 1 with a diff when different");
    playCmd->add_option("--analytics", play.analytics,
                        "append the mobile analytics events to this file as JSON lines");
    playCmd->add_flag("--summary", play.summary,
                      "at the end, print the scenes loaded, the levels won and lost, the answers chosen and "
                      "the error lines to stderr");
    playCmd->add_option("--locale", play.locale,
                        "play with the translated texts of this table (CSV, from casework strings extract); "
                        "lines it lacks keep their authored text, each reported on stderr");
    playCmd->add_option("--dump", play.dumps,
                        "at the end, dump the object at PATH (\"PATH subtree\": and everything below it; "
                        "\"statics\": the static state); repeatable");
    // Without the option failOn stays empty, which becomes FailOn::Never after parsing.
    playCmd
        ->add_option("--fail-on", failOn,
                     "exit 1 when the run logs an error line (error), or an error or a warning line "
                     "(warning: timeline and warning lines); the first such line is repeated on stderr")
        ->check(CLI::IsMember({"error", "warning"}));
    playCmd->add_option(
        "--coverage", play.coverage,
        "write what the run reached (scenario entries, dialogues, speeches, answers, mini-game "
        "outcomes, scenes, routes) to FILE, for `casework coverage`");
    // Kept apart from PlayOptions: it selects which function runs, while `terminal` holds the
    // settings that only the interactive player takes.
    bool interactive = false;
    InteractiveOptions terminal;
    // The pointer is kept because the options below are tied to this flag: two need it and eight
    // exclude it.
    CLI::Option* interactiveFlag = playCmd->add_flag(
        "--interactive", interactive,
        "play in the terminal: type commands (a number for an answer, answer \"...\", tap PATH, "
        "wait 2, until ..., dump PATH, undo, quit; help lists them); the screen shows each "
        "speech once typed, the answers, the open mini-game and what can be pressed. Starts "
        "from the progress store as play does but never writes it");
    // Given without --interactive this is refused as a usage error, so a plain run cannot silently
    // ignore the file name. The same holds for --transcript.
    playCmd
        ->add_option(
            "--record", terminal.record,
            "with --interactive: write what was played as a timeline (replays to the same transcript)")
        ->needs(interactiveFlag);
    playCmd
        ->add_option(
            "--transcript", terminal.transcript,
            "with --interactive: write the run's transcript to this file (--trace and --format apply)")
        ->needs(interactiveFlag);
    // get_option() throws for a name that is not registered, and this loop stands outside the try
    // block, so it has to come after the add_option calls of all the names it lists. Options not
    // listed, such as --prefs, --fresh, --locale and --trace, can be combined with --interactive.
    for (const char* flag :
         {"--input", "--expect", "--seconds", "--frames", "--dump", "--fail-on", "--analytics", "--coverage"})
        interactiveFlag->excludes(playCmd->get_option(flag));
    // Replaces nothing in the top-level footer: the exit codes show under `casework --help`, the
    // timeline actions under `casework play --help`.
    playCmd->footer(actionsHelp());

    ExploreOptions exploreOpt;
    CLI::App* exploreCmd = app.add_subcommand(
        "explore",
        "Play GAME many times by itself (answers, buttons, mini-games solved or botched on purpose, "
        "random ad outcomes) and report scenes reached, levels won and lost, error lines, crashes "
        "and soft-locks, each with a minimised timeline that reproduces it. Exit 1 when a soft-lock "
        "or a crash was found.");
    exploreCmd->add_option("GAME", exploreOpt.game, "the game's manifest")->required();
    // The bounds are inclusive: 1 and 1000000 pass, 0 is a usage error.
    exploreCmd->add_option("--runs", exploreOpt.runs, "how many runs (default 100)")
        ->check(CLI::Range(1, 1000000));
    exploreCmd->add_option("--seed", exploreOpt.seed,
                           "the seed every run's own seed is drawn from (default 1)");
    exploreCmd
        ->add_option("--seconds", exploreOpt.stallSeconds,
                     "a soft-lock: no scenario move, no scene load and no ad on screen for this many seconds "
                     "(default 30)")
        ->check(CLI::Range(0.1, 3600.0));
    // The range is applied to a value from the command line only; when the option is absent, the
    // default in ExploreOptions is passed on unchecked.
    exploreCmd
        ->add_option("--jobs", exploreOpt.jobs,
                     "worker processes (default: one per core); the report is the same for any")
        ->check(CLI::Range(1, 1024));
    exploreCmd->add_option("--out", exploreOpt.out,
                           "where report.json and the reproducer timelines go (default explore-out)");

    // Both `check` and `lint` write into this one struct and this one format string. They cannot
    // clash, since a command line names just one of the two.
    CheckOptions check;
    std::string checkFormat = "text";
    CLI::App* checkCmd = app.add_subcommand(
        "check", "Check every file of GAME without playing it (errors go to stderr), then print the findings "
                 "of the lint rules as warnings (docs/lint.md).");
    CLI::App* lintCmd = app.add_subcommand("lint", "The same as `check --werror`: findings are errors.");
    // Registers the shared arguments on each command separately, because an option belongs to the
    // subcommand it was added to.
    for (CLI::App* cmd : {checkCmd, lintCmd}) {
        cmd->add_option("GAME", check.game, "the game's manifest")->required();
        cmd->add_option("--format", checkFormat, "findings as text lines (default) or one JSON document")
            ->check(CLI::IsMember({"text", "json"}));
    }
    // Only `check` has the flag; for `lint` the same field is switched on after parsing.
    checkCmd->add_flag("--werror", check.werror, "findings are errors: exit 65 when there is any");
    // Doubles as a mode switch: while it is empty `check` looks at the game, otherwise it looks at
    // this table instead.
    std::filesystem::path localeToCheck;
    checkCmd->add_option("--locale", localeToCheck,
                         "instead, check this translation table (CSV): lines untranslated, missing, stale, "
                         "over-long or with other markup (see docs/translations.md)");

    GraphOptions graph;
    std::string graphFormat = "mermaid";
    CLI::App* graphCmd = app.add_subcommand(
        "graph", "Print GAME's story as a graph: scenarios and their entries, dialogues and their answers, "
                 "branches and routes between scenes (Mermaid, or Graphviz dot).");
    graphCmd->add_option("GAME", graph.game, "the game's manifest")->required();
    graphCmd->add_option("--scene", graph.scene, "only this scene (and the routes that leave it)");
    graphCmd->add_option("--format", graphFormat, "mermaid (default) or dot")
        ->check(CLI::IsMember({"mermaid", "dot"}));
    graphCmd->add_option(
        "--coverage", graph.coverage,
        "coverage files of runs (play --coverage): what none reached is drawn dashed and grey");

    CoverageOptions coverage;
    std::string coverageFormat = "text";
    CLI::App* coverageCmd = app.add_subcommand(
        "coverage", "Merge the coverage FILEs of runs (play --coverage) and report, per scene, what they "
                    "reached and what no run reached.");
    coverageCmd->add_option("FILE", coverage.files, "coverage files of runs of one game")->required();
    coverageCmd->add_option("--game", coverage.game,
                            "the game's manifest (default: the one the first FILE names)");
    coverageCmd->add_option("--format", coverageFormat, "a table and a list (default) or one JSON document")
        ->check(CLI::IsMember({"text", "json"}));
    PrefsOptions prefs;
    // Declared outside the loop below because they are written during parsing, long after the loop
    // has ended. Nothing stops both from being given, so that case is refused by hand before
    // prefsCommand() is called.
    bool asString = false, asInt = false;
    CLI::App* prefsCmd = app.add_subcommand(
        "prefs",
        "Look at or edit GAME's progress store (the file `play` uses: --prefs FILE, or the default).");
    // `casework prefs` needs a verb of its own; without one it is a usage error, like a missing
    // command at the top level.
    prefsCmd->require_subcommand(1);
    // One row for each verb, so the arguments they share are registered by the same code.
    struct PrefsVerb {
        const char* name;
        PrefsOptions::Action action;
        const char* help;
    };
    for (const PrefsVerb& v :
         {PrefsVerb{"show", PrefsOptions::Action::Show, "print every key and value, sorted"},
          PrefsVerb{"get", PrefsOptions::Action::Get, "print the value of KEY (exit 1: none)"},
          PrefsVerb{"set", PrefsOptions::Action::Set, "store VALUE under KEY"},
          PrefsVerb{"reset", PrefsOptions::Action::Reset, "remove the store file"}}) {
        CLI::App* cmd = prefsCmd->add_subcommand(v.name, v.help);
        cmd->add_option("GAME", prefs.game, "the game's manifest")->required();
        // Positional arguments are filled in the order they are added, so GAME, KEY, VALUE must
        // stay in this order: `prefs set game.json coins 5` stores 5 under coins.
        if (v.action == PrefsOptions::Action::Get || v.action == PrefsOptions::Action::Set)
            cmd->add_option("KEY", prefs.key, "the key")->required();
        if (v.action == PrefsOptions::Action::Set) {
            cmd->add_option("VALUE", prefs.value, "the value")->required();
            cmd->add_flag("--string", asString, "store VALUE as text even when it reads as a number");
            cmd->add_flag("--int", asInt, "store VALUE as an integer (refused when it is not one)");
        }
        cmd->add_option("--prefs", prefs.prefs, "the store file (default: the one `play` uses for GAME)");
        // Runs inside app.parse() for the verb that was named, and is the only record of which one
        // it was. The action is captured by value because `v` refers to a row of a temporary list
        // that is gone by then; `prefs` can be captured by reference since it lives as long as
        // main().
        cmd->callback([&prefs, action = v.action] { prefs.action = action; });
    }

    // The helper adds the command and its options to `app` and binds them to `strings`. It returns
    // the command so that the dispatch below can ask whether it was named.
    StringsOptions strings;
    CLI::App* stringsCmd = addStringsCommand(app, strings);

    DialogueOptions dialogue;
    CLI::App* dialogueCmd = addDialogueCommand(app, dialogue);
    // No option sets pollMilliseconds, so the game's folder is checked at the default interval of
    // 250 ms.
    ViewOptions viewOpt;
    CLI::App* viewCmd = app.add_subcommand(
        "view", "Serve GAME to a web browser on this machine: the first line of stdout is the page's URL; "
                "Ctrl-C stops (see docs/viewer.md).");
    viewCmd->add_option("GAME", viewOpt.game, "the game's manifest")->required();
    viewCmd->add_option("--input", viewOpt.input,
                        "a timeline that the page replays first (watch a walkthrough)");
    viewCmd->add_option("--prefs", viewOpt.prefs, "progress store (SQLite) file, as for play");
    viewCmd->add_flag("--fresh", viewOpt.fresh, "start from an empty progress store, as for play");
    viewCmd->add_option(
        "--locale", viewOpt.locale,
        "play with the translated texts of this table, as for play (read again on every reload)");
    // The upper bound is the largest TCP port number; 0 is let through because it asks the system
    // to choose.
    viewCmd->add_option("--port", viewOpt.port, "TCP port on 127.0.0.1 (default 0: any free port)")
        ->check(CLI::Range(0, 65535));

    CLI::App* schemaCmd = app.add_subcommand(
        "schema", "Print the JSON Schema (draft 2020-12) of scene and part files (docs/editor.md binds it).");
    bool schemaManifest = false, schemaMarkdownText = false;
    // Kept so that --markdown can exclude it. With both refused at parse time, the order in which
    // the two are tested later does not matter.
    CLI::Option* manifestFlag = schemaCmd->add_flag("--manifest", schemaManifest,
                                                    "the schema of the game's manifest (game.json) instead");
    schemaCmd
        ->add_flag("--markdown", schemaMarkdownText,
                   "the reference of every script, asset and record with its fields, as Markdown "
                   "(docs/scripts.md)")
        ->excludes(manifestFlag);

    try {
        // Nothing above has read the command line yet; every option variable gets its value in
        // this call, and a help or version request leaves it as an exception.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // Help and version requests derive from ParseError, so their handlers have to stand before
        // the general one; behind it, `--help` would end with exit code 2. Here app.exit() prints
        // the text and returns 0.
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // Called for its message only. The number it returns is the library's own error code,
        // which is not among the documented ones, so it is dropped in favour of kUsage.
        app.exit(e);
        return exit_code::kUsage;
    }

    // A subcommand converts to true when it was named on the command line; this is how each branch
    // below recognises its command.
    if (*schemaCmd) {
        // The Markdown text is written as it is, while the JSON is indented by two spaces and gets
        // a closing line break.
        if (schemaMarkdownText)
            std::fputs(schemaMarkdown().c_str(), stdout);
        else
            std::printf("%s\n", (schemaManifest ? manifestSchema() : sceneSchema()).dump(2).c_str());
        return exit_code::kDone;
    }
    // Has to come before the next branch, which matches the same two commands and would lint the
    // game, leaving the table unread. `lint --locale` cannot occur, as only `check` has the
    // option.
    if ((*checkCmd || *lintCmd) && !localeToCheck.empty())
        return checkLocale(check.game, localeToCheck, check.werror || *lintCmd);
    if (*checkCmd || *lintCmd) {
        // `lint` forces the field on, `check` keeps what --werror said. This is the whole
        // difference between the two once they are parsed.
        check.werror = check.werror || *lintCmd;
        check.json = checkFormat == "json";
        return checkCommand(check);
    }
    if (*stringsCmd) return stringsCommand(strings);
    if (*dialogueCmd) return dialogueCommand(dialogue);
    if (*graphCmd) {
        graph.dot = graphFormat == "dot";
        return graphCommand(graph);
    }
    if (*coverageCmd) {
        coverage.json = coverageFormat == "json";
        return coverageCommand(coverage);
    }
    if (*prefsCmd) {
        // Tested before the type is chosen, where --string would otherwise win over --int without
        // a word.
        if (asString && asInt) {
            std::fprintf(stderr, "casework: --string and --int exclude each other\n");
            return exit_code::kUsage;
        }
        // Auto covers `set` without a type flag and also the verbs that lack these flags, for
        // which both variables stay false.
        prefs.type = asString ? PrefsOptions::Type::String
                     : asInt  ? PrefsOptions::Type::Int
                              : PrefsOptions::Type::Auto;
        return prefsCommand(prefs);
    }
    if (*viewCmd) return casework::view(viewOpt);
    // Only `play` and `explore` are left here. The conversion touches nothing but `play`, so doing
    // it ahead of the explore branch has no effect on that command.
    play.format = format == "jsonl" ? Transcript::Format::Jsonl : Transcript::Format::Text;
    play.trace = !trace.empty();
    // Goes along with play.trace, which is then also true, since "lines" is not empty.
    play.traceLines = trace == "lines";
    play.failOn = failOn == "error"     ? PlayOptions::FailOn::Error
                  : failOn == "warning" ? PlayOptions::FailOn::Warning
                                        : PlayOptions::FailOn::Never;
    if (*exploreCmd) return explore(exploreOpt);
    // Leaves before the colour is decided, so the interactive player gets play.colour at its
    // default.
    if (interactive) return playInteractive(play, terminal);
    // Colour needs a terminal: with stdout sent to a file or a pipe it stays off. NO_COLOR counts
    // by being present, so even an empty value turns colour off.
    play.colour = !std::getenv("NO_COLOR") && isatty(fileno(stdout));
    // The namespace has to be spelled out, because the local variable `play` hides the function of
    // that name.
    return casework::play(play);
}
