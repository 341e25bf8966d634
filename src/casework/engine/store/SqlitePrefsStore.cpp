#include "casework/engine/store/SqlitePrefsStore.h"

#include <sqlite3.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <string>
#include <system_error>
#include <thread>

namespace casework {
namespace {

constexpr int kKindInt = 0;
constexpr int kKindString = 1;

// The size of the write-ahead log, in pages of 4 KiB, at which a commit asks for a fold into the file
// (SQLite's own default size, about 300 level starts; the fold runs on the LogFolder's thread).
constexpr int kLogPagesBeforeFold = 1000;

constexpr const char* kCreateTable = "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, "
                                     "kind INTEGER NOT NULL, int_value INTEGER, text_value TEXT)";
constexpr const char* kSelect = "SELECT kind, int_value, text_value FROM prefs WHERE key = ?1";
// A key that is there already is updated in place: its row keeps its place in the table and in the key's
// index, so a commit rewrites one page of the file instead of two (a replace would delete the row and
// insert it anew, changing both).
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, kind, int_value, text_value) VALUES(?1, ?2, ?3, ?4) ON CONFLICT(key) DO UPDATE "
    "SET kind = excluded.kind, int_value = excluded.int_value, text_value = excluded.text_value";

// The columns of the prefs table, in order, as PRAGMA table_info reports them.
constexpr std::array<const char*, 4> kColumns = {"key", "kind", "int_value", "text_value"};

std::string errorText(sqlite3* db) {
    return db != nullptr ? sqlite3_errmsg(db) : "out of memory";
}

// Resets a statement and drops its bindings when a call is done with it, so that the next use (also
// a re-entrant one from an observer or error handler) finds it idle and no binding still points into
// a caller's buffer.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
    ~StatementUse() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* statement_;
};

int bindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // An empty view may carry a null pointer, which SQLite would bind as NULL rather than ''.
    const char* data = text.data() != nullptr ? text.data() : "";
    return sqlite3_bind_text64(statement, index, data, text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

bool execute(sqlite3* db, const char* sql, std::string& cause) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    cause = message != nullptr ? message : errorText(db);
    sqlite3_free(message);
    return false;
}

// Runs SQLite's quick integrity check; it reads every page, so a file that is not a database or is
// damaged anywhere is refused at open instead of failing key by key later.
bool passesQuickCheck(sqlite3* db, std::string& cause) {
    std::string firstRow;
    auto collect = [](void* out, int columns, char** values, char**) {
        auto& text = *static_cast<std::string*>(out);
        if (text.empty() && columns > 0 && values[0] != nullptr) text = values[0];
        return 0;
    };
    char* message = nullptr;
    if (sqlite3_exec(db, "PRAGMA quick_check", collect, &firstRow, &message) != SQLITE_OK) {
        cause = message != nullptr ? message : errorText(db);
        sqlite3_free(message);
        return false;
    }
    if (firstRow == "ok") return true;
    cause = "the file is damaged (" + firstRow + ")";
    return false;
}

// True when the `prefs` table has the columns the store uses; also when there is none and `absentIsFine`
// (the caller is about to create it).
bool hasExpectedShape(sqlite3* db, bool absentIsFine, std::string& cause) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA table_info(prefs)", -1, &raw, nullptr) != SQLITE_OK) {
        cause = errorText(db);
        return false;
    }
    std::size_t count = 0;
    bool matches = true;
    while (sqlite3_step(raw) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(raw, 1));
        const bool rightName =
            count < kColumns.size() && name != nullptr && std::string_view(name) == kColumns[count];
        // Without the primary key nothing keeps one row per key.
        const bool rightKey = count != 0 || sqlite3_column_int(raw, 5) == 1;
        matches = matches && rightName && rightKey;
        ++count;
    }
    const int rc = sqlite3_finalize(raw);
    if (rc != SQLITE_OK) {
        cause = errorText(db);
        return false;
    }
    if (matches && count == kColumns.size()) return true;
    if (count == 0) {
        if (absentIsFine) return true;
        cause = "it holds no 'prefs' table";
        return false;
    }
    cause = "it holds a 'prefs' table of another shape (expected the columns key (primary key), kind, "
            "int_value, text_value)";
    return false;
}

// The journal mode the connection is in after asking for `mode` ("wal", "delete"), or empty on failure.
std::string journalMode(sqlite3* db, const char* sql, std::string& cause) {
    std::string mode;
    auto collect = [](void* out, int columns, char** values, char**) {
        if (columns > 0 && values[0] != nullptr) *static_cast<std::string*>(out) = values[0];
        return 0;
    };
    char* message = nullptr;
    if (sqlite3_exec(db, sql, collect, &mode, &message) != SQLITE_OK) {
        cause = message != nullptr ? message : errorText(db);
        sqlite3_free(message);
        return {};
    }
    return mode;
}

// Brings a freshly opened connection into the state the store relies on, or says why it cannot; `logged`
// tells whether it writes ahead to a log. A connection that only reads changes nothing in the file.
bool prepareDatabase(sqlite3* db, bool readOnly, std::chrono::milliseconds lockWait, bool& logged,
                     std::string& cause) {
    sqlite3_busy_timeout(db, static_cast<int>(lockWait.count()));
    // A file refused here is left as it was found.
    if (!passesQuickCheck(db, cause) || !hasExpectedShape(db, !readOnly, cause)) return false;
    if (readOnly) return true;
    // A write-ahead log makes a commit one append and, with NORMAL sync, no flush to the disk, so the
    // frame that starts a level commits in microseconds instead of several flushes. A killed process still
    // loses no commit that returned (the log is in the operating system's hands); a power loss may lose the
    // last commits but never leaves a damaged file. Closing returns the file to the rollback journal, so
    // that a store at rest is a single file. The table is created after the switch, in the log, which
    // spares a new file the flushes of a rollback-journal transaction.
    const std::string mode = journalMode(db, "PRAGMA journal_mode=WAL", cause);
    if (mode.empty()) return false;
    logged = mode == "wal";
    // A folder that cannot hold the log's files keeps the rollback journal: reads still work, and FULL
    // sync keeps each commit as durable as the log's. (Folding the log is the store's, see LogFolder.)
    const bool tuned = execute(db, logged ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL", cause);
    return tuned && execute(db, kCreateTable, cause) && hasExpectedShape(db, false, cause);
}

bool sameValue(const std::optional<PrefsValue>& held, const PrefsValue& value) {
    return held && *held == value;
}

} // namespace

void SqlitePrefsStore::DatabaseCloser::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

void SqlitePrefsStore::StatementFinalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

std::unique_ptr<SqlitePrefsStore> SqlitePrefsStore::open(const std::filesystem::path& file,
                                                         std::string& error, Access access,
                                                         std::chrono::milliseconds lockWait) {
    auto fail = [&](const std::string& cause) {
        error = "cannot open prefs file '" + file.string() + "': " + cause;
        return nullptr;
    };
    const bool readOnly = access == Access::ReadOnly;
    if (!readOnly && file.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) return fail("cannot create its folder: " + ec.message());
    }
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    // Some steps of an open do not wait for a lock (a connection that is switching the file's journal
    // mode, or folding and deleting its log, makes another's open fail at once, whatever the busy
    // timeout), so a lock met while opening is waited out here, up to the same wait.
    const auto deadline = std::chrono::steady_clock::now() + lockWait;
    Database db;
    std::string cause;
    bool logged = false;
    for (;;) {
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
        db.reset(raw);
        if (rc != SQLITE_OK) return fail(errorText(raw));
        if (prepareDatabase(db.get(), readOnly, lockWait, logged, cause)) break;
        const int code = sqlite3_extended_errcode(db.get()) & 0xff;
        if ((code != SQLITE_BUSY && code != SQLITE_LOCKED) || std::chrono::steady_clock::now() >= deadline)
            return fail(cause);
        db.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    auto prepare = [&](const char* sql) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v3(db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        return Statement(statement);
    };
    Statements statements{prepare(kSelect),           prepare(kUpsert),  prepare("BEGIN"),
                          prepare("BEGIN IMMEDIATE"), prepare("COMMIT"), prepare("ROLLBACK")};
    if (!statements.select || !statements.upsert || !statements.beginDeferred || !statements.begin ||
        !statements.commit || !statements.rollback)
        return fail(errorText(db.get()));
    return std::unique_ptr<SqlitePrefsStore>(
        new SqlitePrefsStore(file, std::move(db), std::move(statements), logged, lockWait));
}

bool SqlitePrefsStore::holdsNoTable(const std::filesystem::path& file, std::chrono::milliseconds lockWait) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const Database db(raw);
    if (rc != SQLITE_OK) return false;
    sqlite3_busy_timeout(db.get(), static_cast<int>(lockWait.count()));
    int tables = -1;
    auto count = [](void* out, int columns, char** values, char**) {
        if (columns > 0 && values[0] != nullptr) *static_cast<int*>(out) = std::atoi(values[0]);
        return 0;
    };
    const int found = sqlite3_exec(db.get(), "SELECT count(*) FROM sqlite_schema WHERE type = 'table'", count,
                                   &tables, nullptr);
    return found == SQLITE_OK && tables == 0;
}

bool SqlitePrefsStore::remove(const std::filesystem::path& file, std::string& error) {
    // A log left without its database would be replayed into the next, empty one.
    for (const char* suffix : {"-wal", "-shm", "-journal", ""}) {
        const std::filesystem::path path = file.string() + suffix;
        std::error_code ec;
        // An empty folder would be removed as readily as a file, and it never belongs to a store.
        if (std::filesystem::is_directory(path, ec)) {
            error = "cannot remove '" + path.string() + "': it is a folder, not part of a progress store";
            return false;
        }
        std::filesystem::remove(path, ec);
        if (!ec) continue;
        error = "cannot remove '" + path.string() + "': " + ec.message();
        return false;
    }
    return true;
}

SqlitePrefsStore::SqlitePrefsStore(std::filesystem::path file, Database db, Statements statements,
                                   bool logged, std::chrono::milliseconds lockWait)
    : file_(std::move(file)), db_(std::move(db)), statements_(std::move(statements)), logged_(logged),
      lockWait_(lockWait) {
    if (!logged_) return;
    // In place of SQLite's own fold, which would run inside the commit of a frame: the commit only asks.
    folder_ = std::make_unique<LogFolder>(file_);
    sqlite3_wal_hook(db_.get(), &SqlitePrefsStore::logGrew, this);
}

int SqlitePrefsStore::logGrew(void* store, sqlite3*, const char*, int pages) {
    if (pages >= kLogPagesBeforeFold) static_cast<SqlitePrefsStore*>(store)->folder_->request();
    return SQLITE_OK;
}

std::uint64_t SqlitePrefsStore::settleLogFolds() {
    if (!folder_) return 0;
    folder_->settle();
    return folder_->folds();
}

// Statements must be finalized before the connection closes; members die in reverse order, so
// the statements (declared after db_) go first.
SqlitePrefsStore::~SqlitePrefsStore() {
    commit();
    // The folder's connection closes first: the last connection folds what is left and leaves one file.
    folder_.reset();
    foldLog();
}

void SqlitePrefsStore::foldLog() {
    if (!logged_) return;
    // Another connection on the file keeps the log in use; the last one to close folds it. Waiting for
    // it would only stall this close, so the lock is not waited for.
    sqlite3_busy_timeout(db_.get(), 0);
    std::string ignored;
    if (journalMode(db_.get(), "PRAGMA journal_mode=DELETE", ignored) != "delete")
        sqlite3_exec(db_.get(), "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
}

int SqlitePrefsStore::getInt(std::string_view key, int defaultValue) const {
    const Lookup found = read(key);
    const int* value = found.value ? std::get_if<int>(&*found.value) : nullptr;
    return value != nullptr ? *value : defaultValue;
}

void SqlitePrefsStore::setInt(std::string_view key, int value) {
    write(key, value);
}

std::string SqlitePrefsStore::getString(std::string_view key, std::string_view defaultValue) const {
    Lookup found = read(key);
    std::string* value = found.value ? std::get_if<std::string>(&*found.value) : nullptr;
    return value != nullptr ? std::move(*value) : std::string(defaultValue);
}

void SqlitePrefsStore::setString(std::string_view key, std::string_view value) {
    write(key, std::string(value));
}

bool SqlitePrefsStore::hasKey(std::string_view key) const {
    return read(key).present;
}

std::vector<std::string> SqlitePrefsStore::keys() const {
    std::vector<std::string> out;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_.get(), "SELECT key FROM prefs ORDER BY key", -1, &raw, nullptr) != SQLITE_OK) {
        report("cannot list", "*", errorText(db_.get()));
        return out;
    }
    Statement statement(raw);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        out.emplace_back(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(raw, 0)));
    }
    if (rc != SQLITE_DONE) report("cannot list", "*", errorText(db_.get()));
    return out;
}

void SqlitePrefsStore::setErrorHandler(ErrorHandler handler) {
    errorHandler_ = std::move(handler);
}

SqlitePrefsStore::Lookup SqlitePrefsStore::lookup(std::string_view key, std::string& cause) const {
    Lookup found;
    sqlite3_stmt* statement = statements_.select.get();
    StatementUse use(statement);
    int rc = bindText(statement, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) return found;
    if (rc != SQLITE_ROW) {
        cause = errorText(db_.get());
        return found;
    }
    found.present = true;
    const int kind = sqlite3_column_int(statement, 0);
    const bool isInt = sqlite3_column_type(statement, 1) == SQLITE_INTEGER;
    const bool isText = sqlite3_column_type(statement, 2) == SQLITE_TEXT;
    const sqlite3_int64 number = sqlite3_column_int64(statement, 1);
    if (kind == kKindInt && isInt && number >= std::numeric_limits<int>::min() &&
        number <= std::numeric_limits<int>::max()) {
        found.value = static_cast<int>(number);
    } else if (kind == kKindString && isText) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 2));
        found.value = std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, 2)));
    } else {
        cause = "its row does not hold a valid integer or string";
    }
    return found;
}

SqlitePrefsStore::Lookup SqlitePrefsStore::read(std::string_view key) const {
    std::string cause;
    Lookup found = lookup(key, cause);
    // Reported only once the statement is idle again, so the handler may use the store.
    if (!cause.empty()) report("cannot read key", key, cause);
    return found;
}

std::string SqlitePrefsStore::run(sqlite3_stmt* statement) const {
    StatementUse use(statement);
    return sqlite3_step(statement) == SQLITE_DONE ? std::string() : errorText(db_.get());
}

std::string SqlitePrefsStore::firstWrite(std::string_view key, const PrefsValue& value) {
    // A read failure may have ended the transaction; the write must not then commit on its own.
    if (sqlite3_get_autocommit(db_.get()) == 0) {
        inBatch_ = true;
        const std::string cause = upsert(key, value); // turns the read into the batch's write
        if (cause.empty()) return cause;
        // Another connection holds the write lock, or committed after this read began: a read
        // transaction cannot wait for the lock, so it ends, and the batch begins anew and waits.
        if ((sqlite3_extended_errcode(db_.get()) & 0xff) != SQLITE_BUSY) return cause;
        inBatch_ = false;
    }
    endRead();
    // BEGIN IMMEDIATE waits for the write lock, but a file in the middle of another connection's change
    // of journal mode (a store opening or closing) refuses it at once; nothing is held yet, so the write
    // is tried again until the store's lock wait is up.
    const auto deadline = std::chrono::steady_clock::now() + lockWait_;
    for (;;) {
        std::string cause = batchedUpsert(key, value);
        if (cause.empty() || (sqlite3_extended_errcode(db_.get()) & 0xff) != SQLITE_BUSY ||
            std::chrono::steady_clock::now() >= deadline)
            return cause;
        if (sqlite3_get_autocommit(db_.get()) == 0) (void)run(statements_.rollback.get());
        inBatch_ = false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::string SqlitePrefsStore::batchedUpsert(std::string_view key, const PrefsValue& value) {
    std::string cause = beginBatch();
    if (cause.empty()) cause = upsert(key, value);
    return cause;
}

void SqlitePrefsStore::endRead() {
    if (sqlite3_get_autocommit(db_.get()) != 0) return;
    if (!run(statements_.commit.get()).empty()) (void)run(statements_.rollback.get());
}

std::string SqlitePrefsStore::beginBatch() {
    if (inBatch_ || !batchRefused_.empty()) return batchRefused_;
    std::string cause = run(statements_.begin.get());
    inBatch_ = cause.empty();
    return cause;
}

std::string SqlitePrefsStore::upsert(std::string_view key, const PrefsValue& value) {
    sqlite3_stmt* statement = statements_.upsert.get();
    StatementUse use(statement);
    const auto* number = std::get_if<int>(&value);
    const auto* text = std::get_if<std::string>(&value);
    int rc = bindText(statement, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(statement, 2, number != nullptr ? kKindInt : kKindString);
    if (rc == SQLITE_OK && number != nullptr) rc = sqlite3_bind_int(statement, 3, *number);
    if (rc == SQLITE_OK && text != nullptr) rc = bindText(statement, 4, *text);
    if (rc == SQLITE_OK) rc = sqlite3_step(statement);
    return rc == SQLITE_DONE ? std::string() : errorText(db_.get());
}

void SqlitePrefsStore::write(std::string_view key, const PrefsValue& value) {
    // The first write of a batch reads the key and, when the value changes, writes it in one transaction,
    // which takes the log's read lock once instead of twice. (Each lock is a system call, and the two
    // cost about a quarter of the frame that starts a level.)
    const bool opening = !inBatch_ && batchRefused_.empty() && run(statements_.beginDeferred.get()).empty();
    // A value that is already there needs no write: a frame that only repeats values costs reads.
    // A row that cannot be read is simply written over.
    std::string unread;
    if (sameValue(lookup(key, unread).value, value)) {
        if (opening) endRead();
        notifyWrite(key, value);
        return;
    }
    std::string cause = opening ? firstWrite(key, value) : batchedUpsert(key, value);
    if (cause.empty()) {
        held_.push_back({std::string(key), value});
        notifyWrite(key, value);
        return;
    }
    report("cannot write key", key, cause);
    notifyWrite(key, value, "not stored: " + cause);
    // The writes of a frame land together or not at all, so the ones held so far go with this one.
    abandonBatch(cause, "lost with a failed write of its frame: " + cause);
}

bool SqlitePrefsStore::commit() {
    bool complete = !batchFailed_;
    if (inBatch_) {
        const std::string cause = run(statements_.commit.get());
        if (cause.empty()) {
            inBatch_ = false;
            held_.clear();
        } else {
            reportText("prefs file '" + file_.string() + "': cannot commit " + std::to_string(held_.size()) +
                       " write" + (held_.size() == 1 ? "" : "s") + ": " + cause);
            abandonBatch(cause, "lost with its frame's commit: " + cause);
            complete = false;
        }
    }
    batchRefused_.clear();
    batchFailed_ = false;
    return complete;
}

void SqlitePrefsStore::abandonBatch(const std::string& cause, std::string_view lostBecause) {
    batchFailed_ = true;
    // Every later write of the batch is refused for the same cause rather than waiting on it again.
    if (batchRefused_.empty()) batchRefused_ = cause;
    // Some failures (a full disk, an I/O error) have rolled the transaction back already; others leave it
    // open, and it is ended here so that the store reads what the file holds.
    if (sqlite3_get_autocommit(db_.get()) == 0) (void)run(statements_.rollback.get());
    inBatch_ = false;
    std::vector<HeldWrite> lost;
    lost.swap(held_);
    for (const HeldWrite& w : lost)
        notifyWrite(w.key, w.value, lostBecause);
}

void SqlitePrefsStore::report(std::string_view action, std::string_view key, std::string_view cause) const {
    reportText("prefs file '" + file_.string() + "': " + std::string(action) + " '" + std::string(key) +
               "': " + std::string(cause));
}

void SqlitePrefsStore::reportText(const std::string& message) const {
    if (errorHandler_) {
        errorHandler_(message);
        return;
    }
    std::cerr << message << '\n';
}

} // namespace casework
