#pragma once
// LineMatch: which line of a game's new version each line of its old version became, for `casework strings
// migrate` and `casework diff`. A line is followed by its id first (written in the file, so it survives a
// reworded text and a move to another dialogue or file); a line that lost its id (retyped, pasted without
// it, or given a new one) is followed by its text: the same text is a move, a similar one a rewording, and
// what is left over is checked for a line split in two or two lines merged into one.
//
//   for (const LineChange& c : matchLines(textLines(*oldGame), textLines(*newGame))) ...

#include "casework/locale/TextLines.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace casework {

struct LineChange {
    enum class Kind {
        Kept,     ///< same id (or, without ids, same text), same text, same dialogue and file
        Moved,    ///< same text, another dialogue or file
        Reworded, ///< another text: by its id, or (without `byId`) by similarity to a line that lost its id
        Added,
        Removed,
        Split,  ///< `newLine` is the second part of old line `oldLine`, whose first part matched it
        Merged, ///< old line `oldLine` went into `newLine` with the one that matched it
    };
    Kind kind = Kind::Kept;
    std::optional<std::size_t> oldLine, newLine; ///< indexes into the two lists
    /// The old line's id reached the new line (false: it was matched by its text, and the new line has no
    /// id or another one: `strings migrate` proposes the old id for it).
    bool byId = true;
    double similarity = 1.0; ///< of the two texts, from 0 to 1
};

/// Every old line's fate and every new line's origin: first the changes in the new version's order (each
/// new line once, with its old line when it has one), then the old lines that went nowhere (Removed, or
/// Merged into a new line).
std::vector<LineChange> matchLines(const std::vector<TextLine>& oldLines,
                                   const std::vector<TextLine>& newLines);

/// How alike two texts are, from 0 (nothing shared) to 1 (the same), by the pairs of letters they share
/// (case and markup tags ignored).
double textSimilarity(const std::string& a, const std::string& b);

/// "reworded", "moved", ...
const char* lineChangeName(LineChange::Kind kind);

} // namespace casework
