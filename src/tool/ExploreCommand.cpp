// `casework explore`: lets the game play itself many times and reports where it gets stuck.
#include "tool/Command.h"
#include "tool/ExitCode.h"
#include "tool/Explorer.h"
#include "tool/OptionChecks.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

namespace casework {

namespace {

// Binds the command line to an options struct, checks what the parser can't, and hands the struct
// to explore(), whose result is the exit code. define() has to come before parsing and run() after
// it. The parser writes straight into this object's members, so the object must stay alive until
// parsing is over.
class ExploreCommand final : public Command {
public:
    CLI::App* define(CLI::App& app) override {
        CLI::App* cmd = app.add_subcommand(
            "explore",
            "Play GAME many times by itself (answers, buttons, mini-games solved or botched on purpose, "
            "random ad outcomes; or, --guided, from mutations of the runs that reached something new) and "
            "report scenes reached, levels won and lost, error lines, what no run reached and why, crashes, "
            "soft-locks and broken --checks, each with a minimised timeline that reproduces it. Exit 1 when "
            "a soft-lock, a broken check or a crash was found.");
        // Not marked as required, so a missing GAME gets through parsing and run() refuses it with
        // a message that also names the merge form.
        cmd->add_option("GAME", options_.game, "the game's manifest");
        cmd->add_option("--runs", options_.runs, "how many runs (default 100)")
            ->check(CLI::Range(1, 1000000));
        cmd->add_option("--seed", options_.seed,
                        "the seed every run's own seed is drawn from, 0 to 18446744073709551615 (default 1)")
            ->check(option_checks::kUnsigned64);
        // Finiteness is asked for apart from the range, since a NaN is neither below 0.1 nor above
        // 3600.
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
        cmd->add_flag("--guided", options_.guided,
                      "coverage-guided: later runs start from mutated timelines of runs that reached "
                      "something new; --runs is the budget");
        cmd->add_flag("--until-covered", options_.untilCovered,
                      "guided, and stop once every item with a way in has been reached (or --runs ran)");
        // Each --check takes one value and is repeated for more. Without the limit a list option
        // goes on taking the words after it, and a GAME written behind it would end up among the
        // checks.
        cmd->add_option("--check", options_.checks,
                        "an invariant every run must keep, e.g. \"affection <= 100\" or \"never scene Level3 "
                        "before Level2\" (repeatable)")
            ->allow_extra_args(false);
        cmd->add_option("--checks", options_.checksFile, "a file of checks, one a line (# comments)");
        // Kept as text here and split in run(). Run numbers are matched by remainder: 2/4 plays
        // the runs with i % 4 == 1, such as 1, 5 and 9.
        cmd->add_option("--shard", shard_,
                        "K/N: play only the runs i with i % N == K - 1 (merge the shards' reports with "
                        "explore merge)");
        cmd->add_option("--report", options_.reports,
                        "also write the report to FILE: FILE.json as JSON, FILE.html as a page (repeatable)")
            ->allow_extra_args(false);
        return cmd;
    }

    int run() override {
        if (options_.game.empty()) {
            std::fprintf(stderr, "casework: explore needs GAME (or explore merge REPORTS...)\n");
            return exit_code::kUsage;
        }
        // An empty text counts as no shard given and leaves the shard options as they were.
        if (!shard_.empty() && !parseShard()) {
            std::fprintf(stderr,
                         "casework: --shard \"%s\": expected K/N with 1 <= K <= N, e.g. --shard 2/4\n",
                         shard_.c_str());
            return exit_code::kUsage;
        }
        // --until-covered implies --guided, so this must be settled before explore() reads the
        // options.
        options_.guided = options_.guided || options_.untilCovered;
        return explore(options_);
    }

private:
    // Writes both numbers into the options before testing their range, so after a false result
    // they may hold refused values; run() then stops without using them.
    bool parseShard() {
        const std::size_t slash = shard_.find('/');
        if (slash == std::string::npos) return false;
        const std::string k = shard_.substr(0, slash), n = shard_.substr(slash + 1);
        auto digits = [](const std::string& t) {
            // Six digits at most keep the value within 999999, so std::stoi can't overflow. Signs
            // and blanks are refused, and so is "2/4/6", whose second part would be "4/6".
            return !t.empty() && t.size() <= 6 && t.find_first_not_of("0123456789") == std::string::npos;
        };
        if (!digits(k) || !digits(n)) return false;
        options_.shard = std::stoi(k);
        options_.shards = std::stoi(n);
        return options_.shard >= 1 && options_.shard <= options_.shards;
    }

    ExploreOptions options_;
    std::string shard_;
};

// The factory makes a new command at each call, so options parsed into one object don't carry over
// to the next.
const CommandRegistration kExplore{kOrderExplore, "explore",
                                   [] { return std::unique_ptr<Command>(new ExploreCommand); }};

} // namespace

} // namespace casework
