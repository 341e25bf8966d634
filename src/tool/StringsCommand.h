#pragma once
// `casework strings ids|extract` and `casework check --locale`: the game's texts in other languages
// (docs/translations.md).
//
//   casework strings ids examples/demo/game.json              # every line gets a stable id, once
//   casework strings extract examples/demo/game.json > en.csv # the table a translator fills in
//   casework check examples/demo/game.json --locale fr.csv    # untranslated, stale, over-long lines

#include <filesystem>
#include <string>

namespace CLI {
class App;
}

namespace casework {

struct StringsOptions {
    enum class Action { Ids, Extract };
    Action action = Action::Ids;
    std::filesystem::path game;
};

/// Adds the `strings` command and its verbs to `app`, filling `options`; returns the command.
CLI::App* addStringsCommand(CLI::App& app, StringsOptions& options);

/// Runs it. `ids` writes a LineId into each speech and answer without one, in its own file (a dialogue
/// script or a JSON part), leaving the rest of the file as it was; `extract` prints the table to stdout.
/// Returns 0; 65 when the game has errors or a file would not read back the same; 66 when the manifest
/// cannot be read; 74 when a file or stdout cannot be written.
int stringsCommand(const StringsOptions& options);

/// `casework check GAME --locale TABLE`: prints every finding of the table to stderr and a summary to
/// stdout. 0 (findings are warnings; with `werror` they are errors and exit 65), 65 when the game or the
/// table cannot be read as such, 66 when the manifest cannot be read.
int checkLocale(const std::filesystem::path& game, const std::filesystem::path& table, bool werror);

} // namespace casework
