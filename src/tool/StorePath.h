#pragma once
// StorePath: which files the tool may write, empty or replace as a progress store. A path given with
// --prefs is typed by hand, and one slip (the manifest, a scene file, a device) would otherwise be deleted
// by --fresh or `prefs reset`, or overwritten by a new store.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace casework {

/// Why the progress store at `path` may not be written, emptied or replaced, or empty when it may: the
/// path must not exist (then its folder must, unless `createFolder`: the per-user default's folder is
/// made on first use), or be an empty regular file, or a casework store (an SQLite file whose `prefs`
/// table has the store's columns; checked read-only, so nothing is changed to find out), or an SQLite file
/// that holds no table at all (nothing to lose: it is most likely a store that another run is creating at
/// this moment). The check waits up to `lockWait` for another connection's lock (none: as long as a store
/// waits by default).
std::string whyNotAWritableStore(const std::filesystem::path& path, bool createFolder,
                                 std::optional<std::chrono::milliseconds> lockWait = std::nullopt);

} // namespace casework
