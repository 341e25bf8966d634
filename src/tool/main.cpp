// casework: plays, checks and describes games made of scene files. Each command defines and runs itself
// (tool/Command.h); main() only parses the command line and runs the command chosen.
#include "tool/Command.h"
#include "tool/ExitCode.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifndef CASEWORK_VERSION
// Used only when the build does not define the macro; `--version` then prints "casework unknown".
// A value given by the build has to be a string literal too, since main() appends it to a
// std::string.
#define CASEWORK_VERSION "unknown"
#endif

namespace {

const char* const kExitCodes = R"(Exit codes:
  0   done (and the transcript matches --expect)
  1   the transcript differs from --expect (a unified diff is printed to stderr), a timeline action
      failed the run or could not be carried out, a timeline never finished (an until that never
      held, lines never played), the run logged a line that --fail-on names, explore found a
      soft-lock or a crash, prefs get found no such key, compat found a break, or diff found a
      difference
  2   usage error
  65  errors in the game's files or in the timeline (all of them are printed to stderr)
  66  the manifest, the timeline or the expected transcript cannot be read, or --old REV cannot be
      checked out
  74  the progress store, the analytics file or the transcript (stdout) cannot be opened or written
      (a run stops at the end of the frame in which its store lost a write), or --fresh cannot
      empty the progress store)";

} // namespace

// Runs the command chosen on the command line; its exit code.
static int runTool(int argc, char** argv) {
    using namespace casework;
    CLI::App app(
        "casework: plays a game made of scene files headless, checks its files, prints the scene schema.",
        "casework");
    app.set_version_flag("--version", std::string("casework ") + CASEWORK_VERSION);
    app.require_subcommand(1);
    app.footer(kExitCodes);
    std::vector<std::unique_ptr<Command>> commands = commandsFor(argc > 1 ? argv[1] : "");
    std::vector<CLI::App*> defined;
    for (const std::unique_ptr<Command>& command : commands)
        defined.push_back(command->define(app));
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
    // The last command parsed: a command nested in another (`explore merge`) comes after it in CommandOrder,
    // and both are parsed when it is chosen.
    for (std::size_t i = commands.size(); i-- > 0;)
        if (defined[i]->parsed()) return commands[i]->run();
    return exit_code::kUsage; // require_subcommand(1) leaves no way here
}

// A command whose output did not reach its file (a full disk, a closed pipe) has not done its job, whatever
// it returned: the data still buffered is written here, and any write that failed makes the exit 74.
int main(int argc, char** argv) {
    const int code = runTool(argc, argv);
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return code;
    std::fprintf(stderr, "casework: cannot write the output: %s\n", std::strerror(errno));
    return casework::exit_code::kIoError;
}
