#pragma once

#include "casework/engine/store/PrefsStore.h"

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
/// convention) with `int_value` NULL. Keys are compared bytewise. The file uses the default rollback
/// journal, so it is complete in itself whenever no write is in progress. Other tables are left alone.
///
/// Every write is its own committed transaction before the call returns, so a process that is killed
/// afterwards loses nothing it had written. Keys and values reach SQL only as bound parameters.
/// After a successful open nothing throws or aborts: a read or write that fails is reported to the
/// error handler, and a failed read gives the caller's default. A row that breaks the format above
/// (unknown kind, missing value, integer out of range) is reported the same way and read as missing.
/// Several stores, in one process or several, may use the same file at once; each read sees the
/// latest committed write of any of them; a call that finds the file locked by another connection
/// waits up to a second, then fails as above. Not for use from more than one thread at a time.
class SqlitePrefsStore : public PrefsStore {
public:
    /// Receives one human-readable line per failure, naming the file and the key concerned.
    using ErrorHandler = std::function<void(std::string_view message)>;

    /// Opens the store kept in `file`, creating the file, its missing parent folders and the table
    /// when they do not exist. Before returning it checks the file with SQLite's quick integrity
    /// check and checks the shape of the `prefs` table. Returns null, and sets `error` to a message
    /// that names the file and the cause, when a folder cannot be created, the file cannot be opened,
    /// is not a database, is damaged, or holds a `prefs` table of another shape; such a file is not
    /// modified. On success `error` is left unchanged.
    [[nodiscard]] static std::unique_ptr<SqlitePrefsStore> open(const std::filesystem::path& file,
                                                                std::string& error);

    /// Closes the file. Every write has already been committed, so nothing is lost here.
    ~SqlitePrefsStore() override;

    [[nodiscard]] int getInt(std::string_view key, int defaultValue = 0) const override;
    void setInt(std::string_view key, int value) override;
    [[nodiscard]] std::string getString(std::string_view key,
                                        std::string_view defaultValue = "") const override;
    void setString(std::string_view key, std::string_view value) override;
    [[nodiscard]] bool hasKey(std::string_view key) const override;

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

    SqlitePrefsStore(std::filesystem::path file, Database db, Statement select, Statement upsert);

    [[nodiscard]] Lookup read(std::string_view key) const;
    void write(std::string_view key, const PrefsValue& value);
    void report(std::string_view action, std::string_view key, std::string_view cause) const;

    std::filesystem::path file_;
    Database db_;
    // Prepared once and kept for the life of the store; each use resets it before returning.
    Statement select_;
    Statement upsert_;
    ErrorHandler errorHandler_;
};

} // namespace casework
