#include "casework/engine/store/LogFolder.h"

#include <sqlite3.h>

namespace casework {

LogFolder::~LogFolder() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void LogFolder::request() {
    {
        std::lock_guard lock(mutex_);
        pending_ = true;
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

void LogFolder::settle() {
    std::unique_lock lock(mutex_);
    settled_.wait(lock, [this] { return !pending_ && !folding_; });
}

std::uint64_t LogFolder::folds() {
    std::lock_guard lock(mutex_);
    return folds_;
}

void LogFolder::run() {
    sqlite3* db = nullptr;
    // No busy wait: a fold that finds the file locked leaves the work to the next one.
    if (sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        db = nullptr;
    }
    // A connection learns that the file writes ahead to a log only when it first reads it; until then a
    // checkpoint would find no log to fold.
    if (db != nullptr) (void)sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return pending_ || stopping_; });
        if (stopping_) break;
        pending_ = false;
        folding_ = true;
        lock.unlock();
        if (db != nullptr)
            (void)sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
        folding_ = false;
        ++folds_;
        settled_.notify_all();
    }
    pending_ = false;
    settled_.notify_all();
    lock.unlock();
    sqlite3_close_v2(db);
}

} // namespace casework
