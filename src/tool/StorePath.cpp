#include "tool/StorePath.h"

#ifndef CASEWORK_WITHOUT_SQLITE
#include "casework/engine/store/SqlitePrefsStore.h"
#endif

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>
#include <string_view>

namespace casework {
namespace {

#ifndef CASEWORK_WITHOUT_SQLITE
// The first 16 bytes of every SQLite database file.
constexpr std::string_view kSqliteHeader{"SQLite format 3\0", 16};

bool startsAsSqlite(const std::filesystem::path& path) {
    std::array<char, 16> head{};
    std::ifstream in(path, std::ios::binary);
    in.read(head.data(), head.size());
    return in.gcount() == static_cast<std::streamsize>(head.size()) &&
           std::string_view(head.data(), head.size()) == kSqliteHeader;
}
#endif

} // namespace

std::string whyNotAWritableStore(const std::filesystem::path& path, bool createFolder,
                                 std::optional<std::chrono::milliseconds> lockWait) {
    const std::string name = path.string();
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) {
        if (createFolder) return "";
        const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
        if (std::filesystem::is_directory(folder, ec)) return "";
        return name + ": its folder " + folder.string() +
               " does not exist (a progress store is made in an "
               "existing folder)";
    }
    if (!std::filesystem::is_regular_file(status))
        return name + ": not a regular file, so not a progress store; it is left as it is";
    if (std::filesystem::file_size(path, ec) == 0 && !ec) return "";
    std::string cause = "it is not an SQLite file";
#ifdef CASEWORK_WITHOUT_SQLITE
    cause = "this build reads no SQLite file";
    (void)lockWait;
#else
    // The whole look waits no longer than one step of a store would.
    const auto until = std::chrono::steady_clock::now() + lockWait.value_or(SqlitePrefsStore::kLockWait);
    auto left = [&] {
        const auto rest = until - std::chrono::steady_clock::now();
        return std::max(std::chrono::milliseconds(0),
                        std::chrono::duration_cast<std::chrono::milliseconds>(rest));
    };
    auto isStore = [&] {
        return SqlitePrefsStore::open(path, cause, SqlitePrefsStore::Access::ReadOnly, left());
    };
    // A store that another run is creating holds no table until that run's first commit, which may land
    // between two looks (and a table, once there, stays): a file that holds no table is taken, and one
    // whose table came in the meantime is looked at again.
    if (startsAsSqlite(path) && (isStore() || SqlitePrefsStore::holdsNoTable(path, left()) || isStore()))
        return "";
#endif
    if (const std::size_t at = cause.find("': "); at != std::string::npos) cause.erase(0, at + 3);
    return name + ": not a casework progress store (" + cause +
           "), so it is neither written, emptied nor replaced; name a store or a new file";
}

} // namespace casework
