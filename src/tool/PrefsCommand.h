#pragma once
// `casework prefs show|get|set|reset`: looks at or edits a game's progress store (the SQLite file that
// `play` reads and writes), so that a designer can see where a player stands or start a run from a given
// progress without SQLite tools.
//
//   casework prefs show examples/demo/game.json            # every key, sorted: saveScene = 2
//   casework prefs set  examples/demo/game.json saveScene 3
//   casework prefs get  examples/demo/game.json CurretIndexScene
//   casework prefs reset examples/demo/game.json           # removes the store file

#include <filesystem>
#include <optional>
#include <string>

namespace casework {

struct PrefsOptions {
    enum class Action { Show, Get, Set, Reset };
    /// How `set` stores VALUE. Auto: as the type the key already holds; for a new key, an integer when
    /// VALUE is a 32-bit integer, else a string.
    enum class Type { Auto, Int, String };

    Action action = Action::Show;
    std::filesystem::path game; ///< the manifest: its name gives the default store path
    /// The store file; default defaultPrefsPath(game name), as `play` uses (the manifest must exist but is
    /// then not read).
    std::optional<std::filesystem::path> prefs;
    std::string key;   ///< get, set
    std::string value; ///< set
    /// set: write KEY even when the game never stores it (without it such a key is refused, exit 2).
    bool newKey = false;
    Type type = Type::Auto;
};

/// Runs the action. Values go to stdout (`Key = 5`, `Key = "text"` for show; the bare value for get),
/// diagnostics to stderr. Returns 0; 1 when `get` finds no such key; 2 for a value that does not fit the
/// type; 65/66 when the manifest has errors or cannot be read; 74 when the store cannot be opened, read or
/// written. `show` and `get` never create a store that does not exist yet.
int prefsCommand(const PrefsOptions& options);

} // namespace casework
