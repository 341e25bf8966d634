// `casework view`: the command's options; the server itself is in view/.
#include "tool/ViewCommand.h"

#include "tool/Command.h"

#include <CLI/CLI.hpp>

namespace casework {

namespace {

// CLI11 stores references to the fields of options_ and fills them while it parses, so this object
// must outlive the parse; run() reads them afterwards.
class ViewCommand final : public Command {
public:
    CLI::App* define(CLI::App& app) override {
        CLI::App* cmd = app.add_subcommand(
            "view",
            "Serve GAME to a web browser on this machine: the first line of stdout is the page's URL; "
            "Ctrl-C stops (see docs/viewer.md).");
        cmd->add_option("GAME", options_.game, "the game's manifest")->required();
        // Without this option the optional stays empty, which view() can tell apart from an empty
        // path.
        cmd->add_option("--input", options_.input,
                        "a timeline that the page replays first (watch a walkthrough)");
        cmd->add_option("--prefs", options_.prefs, "progress store (SQLite) file, as for play");
        cmd->add_flag("--fresh", options_.fresh, "start from an empty progress store, as for play");
        cmd->add_option(
            "--locale", options_.locale,
            "play with the translated texts of this table, as for play (read again on every reload)");
        // The range is checked during parsing, so 70000 ends as a usage error before run() is
        // reached.
        cmd->add_option("--port", options_.port, "TCP port on 127.0.0.1 (default 0: any free port)")
            ->check(CLI::Range(0, 65535));
        return cmd;
    }

    int run() override { return view(options_); }

private:
    ViewOptions options_;
};

// Constructed at program start as a namespace-scope constant; the lambda makes a fresh command on
// demand.
const CommandRegistration kView{kOrderView, "view", [] { return std::unique_ptr<Command>(new ViewCommand); }};

} // namespace

} // namespace casework
