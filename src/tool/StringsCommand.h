#pragma once
// `casework strings ids|extract|migrate|voice` and `casework check --locale`: the game's texts in other
// languages, and the lines voice actors record (docs/translations.md).
//
//   casework strings ids examples/demo/game.json              # every line gets a stable id, once
//   casework strings extract examples/demo/game.json > en.csv # the table a translator fills in
//   casework check examples/demo/game.json --locale fr.csv    # untranslated, stale, over-long lines
//   casework strings migrate old/game.json game.json --locale locale/fr.csv --write   # after an edit
//   casework strings voice examples/demo/game.json --format fountain --actor witness  # an actor's script

#include "casework/lint/Finding.h"

#include <filesystem>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace casework {

class Game;

struct StringsOptions {
    enum class Action { Ids, Extract, Migrate, Voice };
    enum class Format { Csv, Fountain };
    Action action = Action::Ids;
    std::filesystem::path game;
    std::filesystem::path oldGame;              ///< migrate: the version before the edit
    bool write = false;                         ///< migrate: write the ids and the tables
    std::vector<std::filesystem::path> locales; ///< migrate: translation tables to carry along
    Format format = Format::Csv;                ///< voice: a table, or a screenplay
    std::string actor;                          ///< voice: only this speaker's lines (empty: everyone's)
    std::filesystem::path out;                  ///< voice: the file written (empty: stdout)
};

/// Adds the `strings` command and its verbs to `app`, filling `options`; returns the command.
CLI::App* addStringsCommand(CLI::App& app, StringsOptions& options);

/// Runs it. `ids` writes a LineId into each speech and answer without one, in its own file (a dialogue
/// script or a JSON part), leaving the rest of the file as it was, and reports an id on several lines of
/// different texts (a line split by copying it); `extract` prints the table to stdout; `migrate` reports
/// what an edit from `oldGame` did to each line and, with `write`, gives lines that lost their id the old
/// one and carries the tables' rows along (tool/LineMigration.h); `voice` prints, actor by actor in the
/// order they first speak, every line with a voice clip, in the order of the game's scenes and dialogues,
/// with its id, clip, the line heard before it, the script's direction (Speech::Note) and its time on screen
/// (dialogue/SpeechTiming.h), as a CSV table (CsvTable::line: RFC 4180, formula cells guarded) or Fountain.
/// Returns 0; 65 when the game has errors or a file would not read back the same, or `actor` voices no
/// line; 66 when the manifest cannot be read; 74 when a file or stdout cannot be written.
int stringsCommand(const StringsOptions& options);

/// What `casework check GAME --locale TABLE` found in the table.
struct LocaleCheck {
    std::string name;           ///< the table as named
    std::size_t translated = 0; ///< lines of the game the table translates
    std::size_t lines = 0;      ///< lines of the game
    std::vector<Finding> findings;
};

/// Reads `table` and checks it against `game`'s lines. 0, or the exit code after printing why the table
/// cannot be used: 66 when it cannot be opened, 65 when it cannot be read as a table.
int checkLocale(const Game& game, const std::filesystem::path& table, LocaleCheck& out);

} // namespace casework
