#include "tool/view/ViewStore.h"

#include "casework/engine/store/MemoryPrefsStore.h"
#ifndef CASEWORK_WITHOUT_SQLITE
#include "casework/engine/store/SqlitePrefsStore.h"
#endif

#include <array>
#include <cstdlib>
#include <string_view>
#include <unistd.h>

namespace casework {
namespace {

// SQLite keeps a store in its file and, while a write is in flight or in WAL mode, in these companions.
constexpr std::array<std::string_view, 4> kSuffixes{"", "-journal", "-wal", "-shm"};

void removeStoreFiles(const std::filesystem::path& file) {
    std::error_code ignored;
    for (std::string_view suffix : kSuffixes)
        std::filesystem::remove(file.string() + std::string(suffix), ignored);
}

// Copies the store files that exist; false when one of them cannot be copied.
bool copyStoreFiles(const std::filesystem::path& from, const std::filesystem::path& to) {
    for (std::string_view suffix : kSuffixes) {
        const std::filesystem::path source = from.string() + std::string(suffix);
        std::error_code ec;
        if (!std::filesystem::exists(source, ec)) continue;
        std::filesystem::copy_file(source, to.string() + std::string(suffix),
                                   std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) return false;
    }
    return true;
}

// A new folder only this user can enter, under a name no other program can guess or have made first
// (mkdtemp creates it, mode 0700, or fails): nothing planted there beforehand, a symlink included, can
// receive the copy. Empty when none can be made.
std::filesystem::path makeScratchFolder() {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "casework-view-XXXXXX").string();
    if (ec || !::mkdtemp(pattern.data())) return {};
    return pattern;
}

} // namespace

ViewStore::ViewStore(std::optional<std::filesystem::path> file, bool fresh, HostStore hostStore)
    : file_(std::move(file)), hostStore_(std::move(hostStore)) {
    if (hostStore_) {
        haveStart_ = !fresh;
        return;
    }
    if (!file_) return;
    if (fresh) removeStoreFiles(*file_);
    std::error_code ec;
    if (!std::filesystem::exists(*file_, ec)) return;
    scratch_ = makeScratchFolder();
    haveStart_ = !scratch_.empty() && copyStoreFiles(*file_, scratch_ / "start.prefs");
}

ViewStore::~ViewStore() {
    std::error_code ignored;
    if (!scratch_.empty()) std::filesystem::remove_all(scratch_, ignored);
}

void ViewStore::forgetStart() {
    haveStart_ = false;
}

std::unique_ptr<PrefsStore> ViewStore::open(std::string& error,
                                            std::function<void(std::string_view)> onError) {
    if (hostStore_) return hostStore_(haveStart_, error);
    if (!file_) return std::make_unique<MemoryPrefsStore>();
#ifdef CASEWORK_WITHOUT_SQLITE
    (void)onError;
    error = "this build has no progress store file (" + file_->string() + "): its host keeps the progress";
    return nullptr;
#else
    removeStoreFiles(*file_);
    if (haveStart_ && !copyStoreFiles(scratch_ / "start.prefs", *file_)) {
        error = "cannot put back the progress store " + file_->string();
        return nullptr;
    }
    std::unique_ptr<SqlitePrefsStore> store = SqlitePrefsStore::open(*file_, error);
    if (store) store->setErrorHandler(std::move(onError));
    return store;
#endif
}

} // namespace casework
