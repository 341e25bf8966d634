#pragma once
// LoadError: one problem found in a game's files, and the list that a load fills with all of them.
//
// The loader returns errors one way, by what a function reads:
// - A function that reads game files (Game::open, SceneComposer, SceneReader, SourceFiles::load,
//   DialogueScript::parse) adds every problem it finds to a LoadErrors, each with its file, place and
//   position, goes on to find more where it can, and returns null or false when the result cannot be used.
// - A helper with one cause of failure and no file of its own (readTextFile, SourceFiles::parse and
//   locate, DialogueScriptWriter::write, Game::build) returns false and says why in `std::string& error`;
//   its caller adds that to a LoadErrors with the file and place, or prints it.
// Nothing in the loader throws to its caller.

#include "casework/engine/core/ControlEscape.h"
#include "casework/loader/SourcePositions.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace casework {

struct LoadError {
    std::string file; ///< as the game names it ("scenes/level1.json"), with ":line:column" for JSON syntax
    std::string
        where; ///< object path, component and field ("Runner/EventsSystem.Scenarios[0].id"); may be empty
    std::string message; ///< what is wrong, and what would be right
    SourcePosition at;   ///< line and column of the value in `file`; unknown for a file-wide problem

    /// "file:line:column: where: message" ("file: message" without a place or a known position), with
    /// control characters escaped (it quotes names from the files and is printed on the terminal).
    std::string text() const {
        std::string out = file;
        if (at.known()) out += ":" + std::to_string(at.line) + ":" + std::to_string(at.column);
        return escapeControls(where.empty() ? out + ": " + message : out + ": " + where + ": " + message);
    }
};

/// Collects errors in the order they were found; a repeated identical error (same file, place, message
/// and position) is kept once: a shared file checked for several scenes reports its problems once, while
/// the same fault on two lines of a file is two errors.
class LoadErrors {
public:
    void add(LoadError e) {
        // A set, not a scan of the list: a file with thousands of errors must not take quadratic time.
        if (!seen_
                 .insert(e.file + '\0' + e.where + '\0' + e.message + '\0' + std::to_string(e.at.line) + ':' +
                         std::to_string(e.at.column))
                 .second)
            return;
        list_.push_back(std::move(e));
    }
    void add(std::string file, std::string where, std::string message, SourcePosition at = {}) {
        add(LoadError{std::move(file), std::move(where), std::move(message), at});
    }
    bool empty() const { return list_.empty(); }
    std::size_t size() const { return list_.size(); }
    const std::vector<LoadError>& list() const { return list_; }
    /// Whether an error added since there were `before` says that `file` cannot be opened: the file that
    /// names it then adds where it did, since a missing file's own error cannot point at the typo.
    bool cannotOpen(std::size_t before, const std::string& file) const {
        for (std::size_t i = before; i < list_.size(); ++i)
            if (list_[i].file == file && list_[i].message.rfind("cannot open the file", 0) == 0) return true;
        return false;
    }

private:
    std::vector<LoadError> list_;
    std::unordered_set<std::string> seen_;
};

} // namespace casework
