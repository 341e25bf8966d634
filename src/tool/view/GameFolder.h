#pragma once
// GameFolder: the folder of a game's manifest as the viewer sees it: which of its files may be served to
// the page (pictures only, never a path that leaves the folder), and whether anything in it changed.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace casework {

class GameFolder {
public:
    /// `manifest`: the game's manifest; its folder is the game's folder.
    explicit GameFolder(const std::filesystem::path& manifest);

    /// The file that a page request names (a path relative to the folder, '/' separated), when it may be
    /// served: a regular file with the extension .svg or .png inside the folder, also after following
    /// links. Otherwise none, with `why` set ("not found", "outside the game's folder", "not a picture").
    std::optional<std::filesystem::path> picture(std::string_view relative, std::string& why) const;

    /// A digest of the names, sizes and modification times of every file below the folder: it changes
    /// whenever a file is written, added or removed.
    std::uint64_t signature() const;

    /// Leaves `file` and the files whose names continue its name (a store's journal) out of signature():
    /// the progress store may live in the game's folder, and its writes are no edit of the game.
    void ignore(const std::filesystem::path& file);

    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_; // canonical
    std::string ignored_;
};

} // namespace casework
