// casework: plays, checks and describes games made of scene files.
#include "casework/host/TimelineActions.h"
#include "casework/loader/SceneSchema.h"
#include "tool/ExitCode.h"
#include "tool/Player.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#ifndef CASEWORK_VERSION
#define CASEWORK_VERSION "unknown"
#endif

namespace {

const char* const kExitCodes = R"(Exit codes:
  0   done (and the transcript matches --expect)
  1   the transcript differs from --expect (a unified diff is printed to stderr)
  2   usage error
  65  errors in the game's files or in the timeline (all of them are printed to stderr)
  66  the manifest, the timeline or the expected transcript cannot be read
  74  the progress store or the analytics file cannot be opened or written)";

std::string actionsHelp() {
    std::string out = "Timeline actions: touch, click, timescale, dump, quit";
    for (const casework::TimelineActions::Action* a : casework::TimelineActions::all())
        out += "; " + a->usage;
    return out + " (see docs/player.md).";
}

} // namespace

int main(int argc, char** argv) {
    using namespace casework;
    CLI::App app(
        "casework: plays a game made of scene files headless, checks its files, prints the scene schema.",
        "casework");
    app.set_version_flag("--version", std::string("casework ") + CASEWORK_VERSION);
    app.require_subcommand(1);
    app.footer(kExitCodes);

    PlayOptions play;
    std::string format = "text";
    std::string gameToCheck;
    CLI::App* playCmd = app.add_subcommand(
        "play", "Play GAME (a game.json manifest) from its boot scene; the transcript goes to stdout.");
    playCmd->add_option("GAME", play.game, "the game's manifest")->required();
    playCmd->add_option("--input", play.input, "input timeline file");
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
    playCmd->add_flag("--trace", play.trace,
                      "also show scenario moves, callback lists, text changes, delayed calls, clicks");
    playCmd->add_option("--prefs", play.prefs,
                        "progress store (SQLite) file; default $XDG_DATA_HOME/casework/<game name>.prefs "
                        "($XDG_DATA_HOME defaults to ~/.local/share)");
    playCmd->add_flag("--fresh", play.fresh,
                      "start from an empty progress store: with --prefs FILE, FILE is emptied first; "
                      "without, the run keeps its store in memory and leaves the one on disk untouched");
    playCmd->add_option("--expect", play.expect,
                        "compare the transcript with this file; exit 1 with a diff when different");
    playCmd->add_option("--analytics", play.analytics,
                        "append the mobile analytics events to this file as JSON lines");
    playCmd->add_option("--dump", play.dumps,
                        "at the end, dump the object at PATH (\"PATH subtree\": and everything below it; "
                        "\"statics\": the static state); repeatable");
    playCmd->footer(actionsHelp());

    CLI::App* checkCmd =
        app.add_subcommand("check", "Check every file of GAME without playing it; errors go to stderr.");
    checkCmd->add_option("GAME", gameToCheck, "the game's manifest")->required();
    CLI::App* schemaCmd =
        app.add_subcommand("schema", "Print the JSON Schema (draft 2020-12) of scene and part files.");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return exit_code::kUsage;
    }

    if (*schemaCmd) {
        std::printf("%s\n", sceneSchema().dump(2).c_str());
        return exit_code::kDone;
    }
    if (*checkCmd) return check(gameToCheck);
    play.format = format == "jsonl" ? Transcript::Format::Jsonl : Transcript::Format::Text;
    play.colour = !std::getenv("NO_COLOR") && isatty(fileno(stdout));
    return casework::play(play);
}
