#pragma once
// A command of the `casework` tool. Each command lives in a file of its own that defines its options and
// help and runs it, and registers itself here; main() only parses and runs whichever was chosen, so adding
// a command touches no other file.
//
//   class GraphCommand final : public Command {
//       CLI::App* define(CLI::App& app) override; // add_subcommand("graph", ...) and its options
//       int run() override;                        // the exit code (tool/ExitCode.h)
//   };
//   const CommandRegistration kGraph{kOrderGraph, "graph",
//                                    [] { return std::unique_ptr<Command>(new GraphCommand); }};

#include <memory>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}

namespace casework {

class Command {
public:
    virtual ~Command() = default;
    /// Adds the subcommand with its options, flags, help and footer to `app` and returns it. Called once,
    /// before the command line is parsed; the options write into members of this object.
    virtual CLI::App* define(CLI::App& app) = 0;
    /// Runs the command after a parse that chose it (its options are filled in). Returns the exit code.
    virtual int run() = 0;
};

/// Where a command stands in `casework --help`: the author's loop first, the tools around it after. One
/// list, so that the order is decided in one place and two commands never claim the same place.
enum CommandOrder : int {
    kOrderPlay = 10,
    kOrderCheck = 20,
    kOrderLint = 21,
    kOrderView = 30,
    kOrderExplore = 40,
    kOrderExploreMerge = 41, ///< a subcommand of explore: defined after it
    kOrderCoverage = 50,
    kOrderGraph = 60,
    kOrderDiff = 65,
    kOrderCompat = 66,
    kOrderStrings = 70,
    kOrderDialogue = 80,
    kOrderPrefs = 90,
    kOrderLsp = 95,
    kOrderExport = 97,
    kOrderSchema = 100,
};

/// Registers a command when its file's statics are initialised (the tool's objects are all linked).
struct CommandRegistration {
    using Factory = std::unique_ptr<Command> (*)();
    /// `name` is the first word of the command lines it serves: the subcommand define() adds, or the one it
    /// adds a subcommand to (`explore merge`). A command line whose first word is a registered name defines
    /// only the commands registered under it (see commandsFor); a command registered without a name is
    /// defined for every command line.
    CommandRegistration(CommandOrder order, const char* name, Factory make);
    CommandRegistration(CommandOrder order, Factory make);
};

/// A new instance of every registered command, in CommandOrder.
std::vector<std::unique_ptr<Command>> makeCommands();

/// The name each command of makeCommands() was registered with, in the same order (null: none).
std::vector<const char*> commandNames();

/// The commands to define before parsing a command line whose first argument is `first`: defining one is
/// most of what a start of the tool does itself, so a line that names a command gets the commands
/// registered under that name (and those registered without one), a version request none (it is answered
/// before anything else is read), and any other line every command (its help lists them, and a mistyped name
/// is matched against them).
std::vector<std::unique_ptr<Command>> commandsFor(std::string_view first);

} // namespace casework
