#pragma once
// `casework check GAME` and `casework lint GAME`: load every file of a game (errors end the check), then
// report the findings of the lint rules: dangling ids, branches no one reaches, soft-locks (docs/lint.md).
//
//   casework check examples/demo/game.json                   # findings are warnings: exit 0
//   casework lint  examples/demo/game.json --format json     # findings are errors: exit 65 when any

#include <filesystem>
#include <optional>

namespace casework {

struct CheckOptions {
    std::filesystem::path game;
    bool werror = false; ///< findings are errors (exit 65); `lint` always sets it
    bool json = false;   ///< one JSON document on stdout instead of lines in the compiler form
    /// Also check this translation table against the game (docs/translations.md): its findings follow the
    /// game's own.
    std::optional<std::filesystem::path> locale;
};

/// Returns 0 (no load error; no finding, or findings as warnings), 65 (load errors, or findings with
/// `werror`), 66 (the manifest cannot be read). Findings go to stdout, load errors to stderr.
/// Made to end a process: it leaves the game it opened to the process's end instead of freeing it.
int checkCommand(const CheckOptions& options);

} // namespace casework
