#pragma once
// TextLines: every speech and answer text of a game, once each, in the order of the game's scenes and
// files: the lines a translation table holds. A part file shared by several scenes gives its lines once.
//
//   for (const TextLine& line : textLines(*game)) std::cout << line.id << ": " << line.text << '\n';

#include "casework/loader/SourcePositions.h"

#include <filesystem>
#include <string>
#include <vector>

namespace casework {

class Game;

struct TextLine {
    enum class Kind { Speech, Answer };
    Kind kind = Kind::Speech;
    std::string id;      ///< its LineId; empty until `casework strings ids` gives it one
    std::string speaker; ///< the dialogue's executor for a speech; "(player)" for an answer
    std::string text;    ///< the authored text (UTF-8)
    /// Where it is said, for a translator: "l1-ask: speech 1 of 1", "l1-ask: answer 2 of 3 (-3) -> l1-angry".
    std::string context;
    int maxLength = 0;          ///< its MaxLength (0: no limit)
    std::string dialog;         ///< the dialogue's id
    std::size_t index = 0;      ///< its place among the dialogue's speeches (or answers), from 0
    std::string file;           ///< where it is authored, as the game names it
    std::filesystem::path path; ///< that file's path
    bool script = false;        ///< `file` is a dialogue script (else a JSON part or scene file)
    SourcePosition at;          ///< the record's position: the speaker or the `*` of a script line, the
                                ///< `{` of a JSON record
};

/// The lines of every DialogManager in every scene of `game`.
std::vector<TextLine> textLines(const Game& game);

} // namespace casework
