// `casework check` and `casework lint`: every file of a game checked without playing it, then the lint
// rules' findings (warnings for check, errors for lint). One file: lint is check with --werror.
#include "tool/Command.h"
#include "tool/LintCommand.h"

#include <CLI/CLI.hpp>

namespace casework {

namespace {

// Serves both `check` and `lint`, told apart by lint_. define() binds the command-line options to
// members, the parse fills them in, and run() completes the CheckOptions and hands them to
// checkCommand, whose result is the exit code. The object must therefore outlive the parse. Each
// registration at the end creates its own instance with lint_ fixed.
class CheckCommand final : public Command {
public:
    explicit CheckCommand(bool lint) : lint_(lint) {}

    CLI::App* define(CLI::App& app) override {
        CLI::App* cmd =
            lint_ ? app.add_subcommand("lint", "The same as `check --werror`: findings are errors.")
                  : app.add_subcommand("check", "Check every file of GAME without playing it (errors go to "
                                                "stderr), then print the findings of the lint rules as "
                                                "warnings (docs/lint.md).");
        cmd->add_option("GAME", options_.game, "the game's manifest")->required();
        // Other values are rejected during the parse, so run() can treat whatever is not "json" as
        // text.
        cmd->add_option("--format", format_, "findings as text lines (default) or one JSON document")
            ->check(CLI::IsMember({"text", "json"}));
        // `lint` stops here: it accepts neither --werror nor --locale, so locale_ stays empty for
        // it.
        if (lint_) return cmd;
        cmd->add_flag("--werror", options_.werror, "findings are errors: exit 65 when there is any");
        cmd->add_option("--locale", locale_,
                        "also check this translation table (CSV): lines untranslated, missing, stale, "
                        "over-long or with other markup (see docs/translations.md); its findings follow the "
                        "game's own");
        return cmd;
    }

    int run() override {
        // `lint` has no --werror flag to set this, so lint_ forces it on; for `check` the parsed
        // flag stands.
        options_.werror = options_.werror || lint_;
        options_.json = format_ == "json";
        // Without --locale, options_.locale keeps its default.
        if (!locale_.empty()) options_.locale = locale_;
        return checkCommand(options_);
    }

private:
    bool lint_;
    CheckOptions options_;
    std::string format_ = "text";
    std::filesystem::path locale_;
};

const CommandRegistration kCheck{kOrderCheck, "check",
                                 [] { return std::unique_ptr<Command>(new CheckCommand(false)); }};
const CommandRegistration kLint{kOrderLint, "lint",
                                [] { return std::unique_ptr<Command>(new CheckCommand(true)); }};

} // namespace

} // namespace casework
