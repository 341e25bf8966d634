// `casework explore`: lets the game play itself many times and reports where it gets stuck.
#include "tool/Command.h"
#include "tool/Explorer.h"
#include "tool/OptionChecks.h"

#include <CLI/CLI.hpp>

namespace casework {

namespace {

class ExploreCommand final : public Command {
public:
    CLI::App* define(CLI::App& app) override {
        CLI::App* cmd = app.add_subcommand(
            "explore",
            "Play GAME many times by itself (answers, buttons, mini-games solved or botched on purpose, "
            "random "
            "ad outcomes) and report scenes reached, levels won and lost, error lines, crashes and "
            "soft-locks, each with a minimised timeline that reproduces it. Exit 1 when a soft-lock or a "
            "crash was found.");
        cmd->add_option("GAME", options_.game, "the game's manifest")->required();
        cmd->add_option("--runs", options_.runs, "how many runs (default 100)")
            ->check(CLI::Range(1, 1000000));
        cmd->add_option("--seed", options_.seed,
                        "the seed every run's own seed is drawn from, 0 to 18446744073709551615 (default 1)")
            ->check(option_checks::kUnsigned64);
        cmd->add_option("--seconds", options_.stallSeconds,
                        "a soft-lock: no scenario move, no scene load and no ad on screen for this many "
                        "seconds, 0.1 to 3600 (default 30)")
            ->check(option_checks::kFinite)
            ->check(CLI::Range(0.1, 3600.0));
        cmd->add_option("--jobs", options_.jobs,
                        "worker processes (default: one per core); the report is the same for any")
            ->check(CLI::Range(1, 1024));
        cmd->add_option("--out", options_.out,
                        "where report.json and the reproducer timelines go (default explore-out)");
        return cmd;
    }

    int run() override { return explore(options_); }

private:
    ExploreOptions options_;
};

const CommandRegistration kExplore{kOrderExplore,
                                   [] { return std::unique_ptr<Command>(new ExploreCommand); }};

} // namespace

} // namespace casework
