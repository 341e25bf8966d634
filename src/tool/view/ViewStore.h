#pragma once
// ViewStore: the progress store of a viewer session. Every run of the session (the first, a reload after
// an edit, a restart) must start from the same stored progress, or replaying the inputs made so far would
// not reach the same moment: so the store as it was when the viewer started is kept aside (a copy of the
// file in a scratch folder) and put back before each run. The live file then holds what the current run
// wrote, as `play` would leave it.

#include "casework/engine/store/PrefsStore.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace casework {

class ViewStore {
public:
    /// A store of the host's own (the browser's, in the WebAssembly runtime): `fromStart` true for one
    /// holding the progress the session started from, false for an empty one; null with `error` set when
    /// it cannot be had.
    using HostStore = std::function<std::unique_ptr<PrefsStore>(bool fromStart, std::string& error)>;

    /// `file` null: the store is kept in memory (nothing on disk is read or written). `fresh`: the
    /// session starts from an empty store (the file is deleted first). With `hostStore`, every run's store
    /// comes from it instead, and `file` is not used.
    ViewStore(std::optional<std::filesystem::path> file, bool fresh, HostStore hostStore = {});
    ~ViewStore();
    ViewStore(const ViewStore&) = delete;
    ViewStore& operator=(const ViewStore&) = delete;

    /// A store holding the progress the session started from; null with `error` set when the file cannot
    /// be prepared or opened. A later write failure is reported through `onError`. The previous store
    /// handed out must be gone before this is called.
    std::unique_ptr<PrefsStore> open(std::string& error, std::function<void(std::string_view)> onError);
    /// From now on runs start from an empty store ("restart from a fresh store").
    void forgetStart();
    /// The file, or empty for a store in memory.
    std::filesystem::path file() const { return file_.value_or(std::filesystem::path()); }

private:
    std::optional<std::filesystem::path> file_;
    std::filesystem::path scratch_; // holds the starting copy; empty: start from nothing
    bool haveStart_ = false;
    HostStore hostStore_;
};

} // namespace casework
