// `casework explore merge REPORTS...`: the report of an exploration split across machines with --shard.
#include "tool/Command.h"
#include "tool/Explorer.h"

#include <CLI/CLI.hpp>

namespace casework {

namespace {

// Binds the command line of the subcommand to one options struct and passes it to exploreMerge,
// whose result run returns. CLI11 keeps references to the fields of options_ and fills them while
// parsing, so this object must outlive the parse and run must come after it.
class ExploreMergeCommand final : public Command {
public:
    CLI::App* define(CLI::App& app) override {
        // get_subcommand throws when there is no explore yet, so the command that adds it has to
        // be defined before this one.
        CLI::App* cmd = app.get_subcommand("explore")->add_subcommand(
            "merge",
            "Merge the report.json files of the shards of one exploration (explore --shard K/N) into "
            "the report one machine running all their runs writes, with the reproducers. Exit 1 when "
            "a soft-lock, a broken check or a crash is in it.");
        cmd->add_option("REPORTS", options_.inputs, "the shards' report.json files")->required();
        cmd->add_option("--out", options_.out,
                        "where report.json and the reproducers go (default explore-out)");
        // Without allow_extra_args(false) a vector option would take each word after --report, and
        // swallow the REPORTS that follow it.
        cmd->add_option("--report", options_.reports,
                        "also write the report to FILE: FILE.json as JSON, FILE.html as a page (repeatable)")
            ->allow_extra_args(false);
        return cmd;
    }

    int run() override { return exploreMerge(options_); }

private:
    ExploreMergeOptions options_;
};

const CommandRegistration kExploreMerge{kOrderExploreMerge, "explore",
                                        [] { return std::unique_ptr<Command>(new ExploreMergeCommand); }};

} // namespace

} // namespace casework
