#pragma once
// SourceOverlay: texts that stand in for files of a game, the unsaved documents an editor has open. A load
// given an overlay reads a file's text from it when it holds one and from the disk otherwise, so that the
// checks an editor shows while the writer types are those `casework check` gives once the files are saved.
//
//   SourceOverlay open;
//   open.set("/games/demo/parts/dialogue-level1.dlg", editedText);
//   LoadErrors errors;
//   auto game = Game::open("/games/demo/game.json", errors, &open);
//
// An overlay changes only what a file holds, never which files a game reads: a path still has to be one
// the loader would read (inside the game's folder, see SourceFiles), and a text over kMaxFileBytes is
// refused as that file would be.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace casework {

class SourceOverlay {
public:
    /// The text of the file at `path` until erase(): `path` is made absolute with symlinks resolved, as
    /// SourceFiles names files.
    void set(const std::filesystem::path& path, std::string text);
    void erase(const std::filesystem::path& path);
    /// The text standing in for `path` (absolute, symlinks resolved), or null to read the disk.
    const std::string* find(const std::filesystem::path& path) const;
    /// The paths it holds texts for, sorted (a document not saved yet has no file on disk).
    std::vector<std::filesystem::path> paths() const;
    /// The canonical form of `path` that set() and find() key on.
    static std::filesystem::path key(const std::filesystem::path& path);

private:
    std::map<std::filesystem::path, std::string> texts_;
};

} // namespace casework
