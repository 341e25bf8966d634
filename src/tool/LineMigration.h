#pragma once
// LineMigration: the ids and translations of lines that an edit separated from them, for `casework strings
// migrate OLD NEW`. A line keeps its id through a rewording or a move as long as the id stays written
// beside it; a line retyped, pasted without its id or given a new one loses it, and with it its
// translations. Matched to the old line it came from (LineMatch), it gets the old id back, or, when it
// already carries another, each translation table renames the old id's row to it. A line split in two
// gives the split-off part a copy of the old row. Rows keep the source text they were translated from,
// so every moved translation of a changed text shows as stale in `casework check --locale` until a
// translator looks at it; no row is ever removed.
//
//   LineMigration m = LineMigration::plan(textLines(*oldGame), textLines(*newGame));
//   // m.report: what happened to each line; m.ids: ids to write into the new files
//   m.applyTo("locale/fr.csv", error);

#include "casework/locale/TextLines.h"

#include <filesystem>
#include <string>
#include <vector>

namespace casework {

struct LineMigration {
    /// An id to write into a new line that has none.
    struct GivenId {
        std::size_t line; ///< index into the new lines
        std::string id;
    };
    /// A row of a translation table to rename or copy.
    struct RowEdit {
        std::string from, to;
        bool copy = false; ///< keep the `from` row too (a split line's part)
    };

    std::vector<std::string> report; ///< one line per line that changed, with where it is
    std::vector<GivenId> ids;
    std::vector<RowEdit> rows;

    static LineMigration plan(const std::vector<TextLine>& oldLines, const std::vector<TextLine>& newLines);

    /// Applies `rows` to the table at `path` (CSV with an `id` column), keeping its other columns, its
    /// order and its line ends. Nothing is renamed or copied onto an id that has a row already: both rows
    /// stay as they are, for the translator to choose. Returns how many rows changed, or -1 with `error` when
    /// the table cannot be read or written.
    int applyTo(const std::filesystem::path& path, std::string& error) const;
};

} // namespace casework
