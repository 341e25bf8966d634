#pragma once
// LogFolder: folds a store's write-ahead log back into its database file on a thread of its own, so that
// no frame of the game pays for the flushes a fold makes (several milliseconds on a phone's storage).
//
// Contract
// - `request()` asks for a fold and returns at once, without waiting for any lock or the disk. The fold
//   runs on the folder's thread with the folder's own connection to the file; the thread starts at the
//   first request, so a store whose log stays small never starts one. Requests made while a fold runs
//   ask for one more fold after it.
// - A fold is SQLite's passive checkpoint: it copies what it can of the log into the file without waiting
//   for the store's writes or anyone's reads, and never blocks them. A log copied whole is started again
//   from its beginning by the next commit, so the log stays about the size at which folds are asked for.
// - What a fold cannot do (the file locked by a reader, the disk failing) is left for the next one and for
//   the close of the store, which folds the rest; it is never an error of the game: a fold changes what
//   the file holds only in where the committed data lies, never what a read returns.
// - `settle()` waits until every requested fold has finished; `folds()` counts the finished ones (both for
//   tests and benchmarks).
// - The destructor lets a running fold finish, starts no other, and stops the thread.
// Owned and called by one thread (the store's); only the folder's thread uses its connection.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <thread>

namespace casework {

class LogFolder {
public:
    explicit LogFolder(std::filesystem::path file) : file_(std::move(file)) {}
    ~LogFolder();
    LogFolder(const LogFolder&) = delete;
    LogFolder& operator=(const LogFolder&) = delete;

    void request();
    void settle();
    [[nodiscard]] std::uint64_t folds();

private:
    void run();

    std::filesystem::path file_;
    std::mutex mutex_;
    std::condition_variable wake_;    // a request, or the end
    std::condition_variable settled_; // a fold finished
    std::thread thread_;
    bool pending_ = false;  // a fold was asked for and has not started
    bool folding_ = false;  // a fold runs
    bool stopping_ = false; // the folder is being destroyed
    std::uint64_t folds_ = 0;
};

} // namespace casework
