/*
 * Keeps replacement texts in a map under canonical paths. set() and erase() put their argument
 * through key(), while find() compares its argument as it stands, so a caller must already hold
 * the resolved form.
 */
#include "casework/loader/SourceOverlay.h"

namespace casework {

std::filesystem::path SourceOverlay::key(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path out = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    // When resolving fails, the path is only tidied by its text, with symlinks left in.
    return ec ? std::filesystem::absolute(path, ec).lexically_normal() : out;
}

void SourceOverlay::set(const std::filesystem::path& path, std::string text) {
    texts_[key(path)] = std::move(text);
}

void SourceOverlay::erase(const std::filesystem::path& path) {
    texts_.erase(key(path));
}

std::vector<std::filesystem::path> SourceOverlay::paths() const {
    std::vector<std::filesystem::path> out;
    for (const auto& [path, text] : texts_)
        out.push_back(path);
    return out;
}

const std::string* SourceOverlay::find(const std::filesystem::path& path) const {
    auto it = texts_.find(path);
    return it == texts_.end() ? nullptr : &it->second;
}

} // namespace casework
