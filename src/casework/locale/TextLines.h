#pragma once
// TextLines: every translatable text of a game (speeches and answers), once each, in the order of the game's
// scenes and files: the lines a translation table holds. A part file shared by several scenes gives its lines
// once.
//
//   for (const TextLine& line : textLines(*game)) std::cout << line.id << ": " << line.text << '\n';

#include "casework/loader/SourcePositions.h"

#include <filesystem>
#include <string>
#include <vector>

namespace casework {

class Game;

struct TextLine {
    std::string kind;    ///< what it is to a translator, as its script declares ("speech", "answer")
    std::string idMark;  ///< put before the number of a line id made for it ("a": "l1-ask.a2")
    std::string id;      ///< its line id; empty until `casework strings ids` gives it one
    std::string speaker; ///< the dialogue's executor for a speech; "(player)" for an answer
    std::string text;    ///< the authored text (UTF-8)
    /// Where it is said, for a translator: "l1-ask: speech 1 of 1", "l1-ask: answer 2 of 3 (-3) -> l1-angry".
    std::string context;
    int maxLength = 0;     ///< its length limit (0: no limit)
    std::string dialog;    ///< the id of its group (a dialogue)
    std::size_t index = 0; ///< its place in its group's list (the dialogue's speeches or answers), from 0
    std::string file;      ///< where it is authored, as the game names it
    std::filesystem::path path; ///< that file's path
    bool script = false;        ///< `file` is a dialogue script (else a JSON part or scene file)
    SourcePosition at;          ///< the record's position: the speaker or the `*` of a script line, the
                                ///< `{` of a JSON record
};

/// The lines of every script in every scene of `game` whose type declares texts to translate
/// (TypeBuilder::texts), in the order of its groups and of each group's lists.
std::vector<TextLine> textLines(const Game& game);

} // namespace casework
