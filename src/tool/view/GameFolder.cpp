/*
 * Turns the picture paths a page asks for into files below the manifest's folder, and digests that
 * folder so a caller can tell when something in it changed. The constructor fixes the root both
 * jobs start from. ignore() has to come before the first signature() that is kept for comparison,
 * or leaving the file out would itself look like a change.
 */
#include "tool/view/GameFolder.h"

#include <functional>

namespace casework {
namespace {

// Compares whole path parts, not text: with root /a/game, the path /a/game2/x.svg fails at
// "game2", where a string prefix test would pass. Both paths must already be canonical.
bool isWithin(const std::filesystem::path& path, const std::filesystem::path& root) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p)
        if (p == path.end() || *p != *r) return false;
    return true;
}

void mix(std::uint64_t& h, std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
}

} // namespace

GameFolder::GameFolder(const std::filesystem::path& manifest) {
    // absolute() comes first because a bare file name has an empty parent path.
    std::error_code ec;
    root_ = std::filesystem::weakly_canonical(std::filesystem::absolute(manifest, ec).parent_path(), ec);
}

void GameFolder::ignore(const std::filesystem::path& file) {
    std::error_code ec;
    // Resolved the same way as root_, so that signature() can compare it as a plain text prefix.
    ignored_ = std::filesystem::weakly_canonical(std::filesystem::absolute(file, ec), ec).string();
}

std::optional<std::filesystem::path> GameFolder::picture(std::string_view relative, std::string& why) const {
    const std::filesystem::path asked(relative);
    if (relative.empty() || asked.is_absolute() || relative.find('\0') != std::string_view::npos) {
        why = "a picture is named by a path relative to the game's folder";
        return std::nullopt;
    }
    for (const auto& part : asked)
        if (part == "..") {
            why = "outside the game's folder";
            return std::nullopt;
        }
    const std::string ext = asked.extension().string();
    if (ext != ".svg" && ext != ".png") {
        why = "not a picture (only .svg and .png files are served)";
        return std::nullopt;
    }
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(root_ / asked, ec);
    if (ec || !std::filesystem::is_regular_file(real, ec)) {
        why = "not found";
        return std::nullopt;
    }
    if (!isWithin(real, root_)) { // a link that points out of the folder
        why = "outside the game's folder";
        return std::nullopt;
    }
    return real;
}

std::uint64_t GameFolder::signature() const {
    std::uint64_t h = 0;
    std::error_code ec;
    auto it = std::filesystem::recursive_directory_iterator(
        root_, std::filesystem::directory_options::skip_permission_denied, ec);
    for (; !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // The error_code overloads keep a file deleted during the walk from throwing.
        std::error_code e;
        if (!it->is_regular_file(e)) continue;
        const std::string name = it->path().string();
        if (!ignored_.empty() && name.starts_with(ignored_)) continue;
        std::uint64_t f = std::hash<std::string>{}(name);
        mix(f, static_cast<std::uint64_t>(it->file_size(e)));
        mix(f, static_cast<std::uint64_t>(it->last_write_time(e).time_since_epoch().count()));
        h += f; // a sum, so that the order in which the folder lists its files does not matter
    }
    return h;
}

} // namespace casework
