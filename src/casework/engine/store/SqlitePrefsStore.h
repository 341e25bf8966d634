#pragma once

#include "casework/engine/store/LogFolder.h"
#include "casework/engine/store/PrefsStore.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace casework {

/// The persistent PrefsStore: one SQLite database file.
///
/// File format, for any tool that reads or writes the file: the store keeps everything in one table
///
///     CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,
///                        int_value INTEGER, text_value TEXT)
///
/// with one row per key. `kind` 0 is an integer held in `int_value` (a 32-bit signed value) with
/// `text_value` NULL; `kind` 1 is a string held in `text_value` (its bytes as written, UTF-8 by
/// convention) with `int_value` NULL. Keys are compared bytewise. Other tables are left alone.
///
/// Durability: while open, the store writes ahead to a `-wal` file beside the database (with the `-shm`
/// index), which a thread of the store's own folds into the database whenever it passes 1,000 pages (see
/// LogFolder: no commit waits for a fold); closing it folds the rest back into the database and returns
/// the file to the rollback journal, so a store at rest is the one file. (A folder that cannot hold those
/// files keeps the rollback journal with a full flush per commit.) A batch of writes (see PrefsStore) is one
/// transaction, begun by the batch's first write that changes something and ended by `commit()`; a batch in
/// which one write fails is rolled back whole. Once `commit()` has returned true, the batch survives the
/// process being killed; after a power loss or an operating-system crash the file holds a consistent earlier
/// state (the last batches may be missing). A killed process leaves the file consistent either way: the next
/// open rolls an unfinished batch back.
///
/// Keys and values reach SQL only as bound parameters. After a successful open nothing throws or
/// aborts: a read, write or commit that fails is reported to the error handler, and a failed read gives
/// the caller's default. A row that breaks the format above (unknown kind, missing value, integer out
/// of range) is reported the same way and read as missing. Several stores, in one process or several,
/// may use the same file at once; each read sees the latest committed batch of any of them (and this
/// store's own uncommitted one). While a batch is open the file is locked for other writers; a batch
/// that finds the file locked by another connection waits up to the store's lock wait (a second, unless
/// `open` is given another), then every write of that batch fails as above. Not for use from more than one
/// thread at a time.
class SqlitePrefsStore : public PrefsStore {
public:
    /// Receives one human-readable line per failure, naming the file and the key concerned.
    using ErrorHandler = std::function<void(std::string_view message)>;

    /// What a store may do to its file.
    enum class Access {
        ReadWrite, ///< the game's store: creates what is missing, writes ahead to a log while open
        ReadOnly,  ///< a tool that only looks: the file must exist and is never changed; writes fail
    };

    /// How long a step (opening, a statement, the first write of a batch) waits for another connection's
    /// lock before it fails: the game's frame waits for it, so a second unless the caller can wait longer.
    static constexpr std::chrono::milliseconds kLockWait{1000};

    /// Opens the store kept in `file`, creating the file, its missing parent folders and the table
    /// when they do not exist (ReadWrite). Before returning it checks the file with SQLite's quick
    /// integrity check and checks the shape of the `prefs` table. Returns null, and sets `error` to a
    /// message that names the file and the cause, when a folder cannot be created, the file cannot be
    /// opened (or, ReadOnly, does not exist), is not a database, is damaged, or holds no `prefs` table of
    /// the shape above; such a file is not modified. On success `error` is left unchanged. Every step
    /// of the open and of the store's later work waits up to `lockWait` for another connection's lock.
    [[nodiscard]] static std::unique_ptr<SqlitePrefsStore>
    open(const std::filesystem::path& file, std::string& error, Access access = Access::ReadWrite,
         std::chrono::milliseconds lockWait = kLockWait);

    /// True when `file` is an SQLite database that holds no table at all: one that nothing was written
    /// to, or a store that another process is creating at this moment (its table is not committed yet).
    /// A store made there loses nothing. False when it holds a table or cannot be read. Waits up to
    /// `lockWait` for another connection's lock; changes nothing in the file.
    [[nodiscard]] static bool holdsNoTable(const std::filesystem::path& file,
                                           std::chrono::milliseconds lockWait = kLockWait);

    /// Deletes the store kept in `file` with the companion files SQLite keeps beside it (`-journal`,
    /// `-wal`, `-shm`), so that a store opened there next starts empty. A file that does not exist is
    /// not an error. Returns false, with `error` naming the file and the cause, when one of them exists
    /// and cannot be removed or is a folder; the database goes last, so a failure never leaves a log
    /// without its file.
    /// The store must not be open.
    [[nodiscard]] static bool remove(const std::filesystem::path& file, std::string& error);

    /// Commits the open batch (a failure is reported), folds the write-ahead log into the file and
    /// closes it.
    ~SqlitePrefsStore() override;

    [[nodiscard]] int getInt(std::string_view key, int defaultValue = 0) const override;
    void setInt(std::string_view key, int value) override;
    [[nodiscard]] std::string getString(std::string_view key,
                                        std::string_view defaultValue = "") const override;
    void setString(std::string_view key, std::string_view value) override;
    [[nodiscard]] bool hasKey(std::string_view key) const override;
    bool commit() override;

    /// Every key stored, sorted bytewise (for tools that list a store). A failed read is reported to
    /// the error handler and gives the keys read so far.
    [[nodiscard]] std::vector<std::string> keys() const;
    /// The value under `key` with its type, or none when the key is missing or its row is not valid
    /// (reported as for the reads above).
    [[nodiscard]] std::optional<PrefsValue> value(std::string_view key) const { return read(key).value; }

    /// Installs the handler that receives the failures of later reads and writes, in place of the
    /// default, which writes each message as a line to stderr. An empty function restores the
    /// default. The handler may use this store again.
    void setErrorHandler(ErrorHandler handler);

    /// The file this store was opened on.
    [[nodiscard]] const std::filesystem::path& file() const { return file_; }

    /// Waits until the folds of the log asked for so far have finished and tells how many have run since
    /// the store opened (0 for a store without a log). For tests and benchmarks: play never waits for a fold.
    std::uint64_t settleLogFolds();

private:
    struct DatabaseCloser {
        void operator()(sqlite3* db) const;
    };
    struct StatementFinalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
    using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;
    // What a read found: whether a row exists and, when it is well formed, its value.
    struct Lookup {
        bool present = false;
        std::optional<PrefsValue> value;
    };

    // The statements prepared once at open and kept for the life of the store; each use resets its
    // statement before returning.
    struct Statements {
        Statement select;
        Statement upsert;
        Statement beginDeferred;
        Statement begin;
        Statement commit;
        Statement rollback;
    };
    // A write of the open batch, kept so that a failed commit can say which writes it lost.
    struct HeldWrite {
        std::string key;
        PrefsValue value;
    };

    SqlitePrefsStore(std::filesystem::path file, Database db, Statements statements, bool logged,
                     std::chrono::milliseconds lockWait);

    // A read that leaves reporting to the caller: `cause` is set when the row cannot be read.
    [[nodiscard]] Lookup lookup(std::string_view key, std::string& cause) const;
    [[nodiscard]] Lookup read(std::string_view key) const;
    void write(std::string_view key, const PrefsValue& value);
    // The batch's first write, in the transaction its read of the key began; empty, or the failure.
    [[nodiscard]] std::string firstWrite(std::string_view key, const PrefsValue& value);
    // Ends a transaction that has only read, if one is open.
    void endRead();
    // Stores one row in the batch's transaction, opening it (and waiting for the lock) unless it is open;
    // empty, or the failure.
    [[nodiscard]] std::string batchedUpsert(std::string_view key, const PrefsValue& value);
    // Opens the batch's transaction unless it is open; empty, or why it cannot be opened.
    [[nodiscard]] std::string beginBatch();
    // Stores one row in the open transaction; empty, or the failure.
    [[nodiscard]] std::string upsert(std::string_view key, const PrefsValue& value);
    // Ends the batch as failed: rolls its transaction back, tells the observer that every held write is
    // lost (`lostBecause`) and refuses the batch's later writes with `cause`.
    void abandonBatch(const std::string& cause, std::string_view lostBecause);
    // Runs a statement that returns no rows; empty, or the failure.
    [[nodiscard]] std::string run(sqlite3_stmt* statement) const;
    void report(std::string_view action, std::string_view key, std::string_view cause) const;
    void reportText(const std::string& message) const;
    // Folds the write-ahead log back into the file when no other connection still uses it.
    void foldLog();
    // SQLite's call after each commit with the log's size in pages: asks for a fold past the threshold.
    static int logGrew(void* store, sqlite3* db, const char* name, int pages);

    std::filesystem::path file_;
    Database db_;
    Statements statements_;
    ErrorHandler errorHandler_;
    bool logged_;                        // writes ahead to a log (else the rollback journal)
    std::chrono::milliseconds lockWait_; // how long a step waits for another connection's lock
    bool inBatch_ = false;               // the batch's transaction is open
    std::string batchRefused_;           // why the batch's transaction could not be opened
    bool batchFailed_ = false;           // some write since the last commit was lost
    std::vector<HeldWrite> held_;        // the writes of the open transaction, in order
    std::unique_ptr<LogFolder> folder_;  // folds the log off the game's thread (with a log only)
};

} // namespace casework
