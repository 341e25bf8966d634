#include "casework/engine/store/MemoryPrefsStore.h"
#include "casework/engine/store/SqlitePrefsStore.h"
#include "casework/engine/store/TextItemPrefsStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace casework {
namespace {

namespace fs = std::filesystem;

// A fresh directory per test, removed with everything in it afterwards.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "casework-prefs-XXXXXX").string();
        // mkdtemp replaces the trailing X characters inside the buffer it is given, so the string
        // must be writable and path_ can only be taken from it after the call.
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor; such
        // a failure is ignored and the directory stays behind.
        fs::remove_all(path_, ec);
    }
    // A copy would name the same directory, and the first of the two to be destroyed would delete
    // it under the other.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A file that cannot be opened gives an empty string, the same as an empty file, so callers that
// care about the difference must check for it themselves.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Overwrites the file in place (same inode), as a damaged disk or a careless tool would.
void writeBytes(const fs::path& file, const std::string& bytes, std::streamoff offset = 0) {
    // Opening for both reading and writing keeps the existing contents, so bytes outside the
    // written range survive. That mode fails when the file does not exist; the second open, for
    // output only, then creates it.
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    if (!out) out.open(file, std::ios::binary | std::ios::out);
    out.seekp(offset);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The standard fixes the output of mt19937 for a given seed, so the same count and seed give the
// same garbage on each run, and a failure can be repeated.
std::string randomBytes(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Runs SQL on the file through a connection of its own, standing in for another tool.
void runSql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    // A failed ASSERT returns from this helper only, and the calling test carries on. sqlite3_open
    // creates a missing file, which the tests use to make databases with tables of their own
    // choosing.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    // The message pointer stays null when the SQL succeeds, and streaming a null char pointer is
    // not allowed, hence the fallback text. The string belongs to SQLite and goes back through
    // sqlite3_free, which accepts null.
    EXPECT_EQ(rc, SQLITE_OK) << (message != nullptr ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

// The page size of the store's file, as SQLite reads it from the file itself.
std::uintmax_t pageSize(const fs::path& file) {
    sqlite3* db = nullptr;
    sqlite3_stmt* pragma = nullptr;
    std::uintmax_t size = 0;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &pragma, nullptr) == SQLITE_OK &&
        sqlite3_step(pragma) == SQLITE_ROW)
        size = static_cast<std::uintmax_t>(sqlite3_column_int64(pragma, 0));
    sqlite3_finalize(pragma);
    sqlite3_close(db);
    return size;
}

// Whether thread `tid` of this process is asleep ('S' in its stat line), as a write waiting for the lock
// is between its tries.
bool asleep(pid_t tid) {
    const std::string stat = readBytes("/proc/self/task/" + std::to_string(tid) + "/stat");
    const std::size_t name = stat.rfind(')'); // the state follows the thread's name, which may hold blanks
    return name != std::string::npos && name + 2 < stat.size() && stat[name + 2] == 'S';
}

std::unique_ptr<SqlitePrefsStore> openOrFail(const fs::path& file) {
    std::string error;
    auto store = SqlitePrefsStore::open(file, error);
    // EXPECT records the failure but still returns the null pointer. A caller that must not
    // dereference it needs an ASSERT of its own, because a fatal assertion can only end the
    // function it stands in.
    EXPECT_NE(store, nullptr) << error;
    return store;
}

// ---- The contract every backend keeps ----

template <typename Store>
class PrefsStoreContract : public ::testing::Test {
protected:
    void SetUp() override {
        if constexpr (std::is_same_v<Store, SqlitePrefsStore>) {
            auto sqlite = openOrFail(dir_.path() / "prefs.db");
            ASSERT_NE(sqlite, nullptr);
            // Any failure below the interface would otherwise hide behind the defaults.
            sqlite->setErrorHandler([this](std::string_view message) { errors_.emplace_back(message); });
            store_ = std::move(sqlite);
        } else if constexpr (std::is_same_v<Store, TextItemPrefsStore>) {
            std::string error;
            store_ = std::make_unique<TextItemPrefsStore>(
                "", [](const std::string&) { return true; }, error);
        } else {
            store_ = std::make_unique<Store>();
        }
    }
    void TearDown() override { EXPECT_TRUE(errors_.empty()) << errors_.front(); }

    // Members are destroyed in reverse order, so with dir_ declared before store_ the database is
    // closed before its directory is deleted.
    TempDir dir_;
    std::unique_ptr<PrefsStore> store_;
    std::vector<std::string> errors_;
};

using Backends = ::testing::Types<MemoryPrefsStore, SqlitePrefsStore, TextItemPrefsStore>;
// Each TYPED_TEST below is instantiated once per type in Backends. A further backend needs an
// entry there and, unless it can be default-constructed, a branch in SetUp.
TYPED_TEST_SUITE(PrefsStoreContract, Backends);

TYPED_TEST(PrefsStoreContract, MissingKeysGiveTheDefaultAndAreNotCreatedByReading) {
    PrefsStore& store = *this->store_;
    EXPECT_EQ(store.getInt("LevelTry"), 0);
    EXPECT_EQ(store.getInt("LevelTry", 42), 42);
    EXPECT_EQ(store.getString("CurretIndexScene"), "");
    EXPECT_EQ(store.getString("CurretIndexScene", "Boot"), "Boot");
    // Asked after the reads on purpose: a getter that stored its default would make the key exist
    // by now.
    EXPECT_FALSE(store.hasKey("LevelTry"));
    EXPECT_FALSE(store.hasKey("CurretIndexScene"));
}

TYPED_TEST(PrefsStoreContract, ValuesRoundTripAndOverwritesReplaceValueAndType) {
    PrefsStore& store = *this->store_;
    for (int value : {1, -7, 0, INT_MAX, INT_MIN}) {
        store.setInt("ValueLoveScale", value);
        // The fallback 99 is not among the values written, so a lost write shows up. With the
        // implicit default of 0, the round trip of 0 would pass even if nothing had been stored.
        EXPECT_EQ(store.getInt("ValueLoveScale", 99), value);
    }
    store.setString("CurretIndexScene", "Level_03");
    store.setString("CurretIndexScene", "Level_04");
    EXPECT_EQ(store.getString("CurretIndexScene"), "Level_04");

    // Keys are exact: a different case is a different key.
    store.setInt("saveScene", 5);
    // The fallback -1 tells a missing key from the 5 just stored under the other spelling.
    EXPECT_EQ(store.getInt("SaveScene", -1), -1);
    EXPECT_FALSE(store.hasKey("savescene"));

    // A write of the other type replaces the value, and the old type then reads as missing.
    store.setString("saveScene", "five");
    EXPECT_EQ(store.getInt("saveScene", -1), -1);
    EXPECT_EQ(store.getString("saveScene"), "five");
    store.setInt("saveScene", 6);
    EXPECT_EQ(store.getString("saveScene", "none"), "none");
    EXPECT_EQ(store.getInt("saveScene"), 6);
    EXPECT_TRUE(store.hasKey("saveScene"));
}

TYPED_TEST(PrefsStoreContract, ReadingTheOtherTypeGivesTheDefault) {
    PrefsStore& store = *this->store_;
    store.setInt("number", 12);
    store.setString("text", "12");
    store.setString("empty", "");
    EXPECT_EQ(store.getString("number"), "");
    EXPECT_EQ(store.getString("number", "fallback"), "fallback");
    // Text that looks like a number is not converted: "12" read as an integer gives the default 0,
    // not 12.
    EXPECT_EQ(store.getInt("text"), 0);
    EXPECT_EQ(store.getInt("text", -3), -3);
    EXPECT_EQ(store.getInt("empty", 8), 8);
    // A stored empty string is a value, not a missing key.
    EXPECT_EQ(store.getString("empty", "fallback"), "");
    EXPECT_TRUE(store.hasKey("empty"));
}

TYPED_TEST(PrefsStoreContract, AnyBytesAreStoredExactlyAsKeysAndValues) {
    // The sample with the embedded NUL is built with its length of 10, because construction from a
    // bare literal would stop after "nul" and the case would test nothing.
    const std::vector<std::string> samples = {
        "it's",
        "\"double\" and `back` quotes",
        "'); DROP TABLE prefs; --",
        "x' OR '1'='1",
        "%_ LIKE * ? ?1 :name @p $v",
        "\\ backslash \\\\",
        "Ünïcødé ключ 鍵 🎲",
        std::string("nul\0inside", 10),
        "line\nbreak\ttab\r",
        "",
        std::string(100000, 'w'),
    };
    PrefsStore& store = *this->store_;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The samples form a ring, so each one serves once as a key and once as a value. With 11
        // samples, key 8 holds the empty string, the empty key 9 holds the 100,000 characters, and
        // key 10 wraps round to sample 0.
        store.setString(samples[i], samples[(i + 1) % samples.size()]);
        // The prefix keeps these keys apart from the string keys, whose values an integer write
        // would otherwise replace. Adding 1 keeps the first value from being 0, which is also what
        // a missing key reads as.
        store.setInt("int:" + samples[i], static_cast<int>(i) + 1);
    }
    for (std::size_t i = 0; i < samples.size(); ++i) {
        SCOPED_TRACE("sample " + std::to_string(i));
        EXPECT_EQ(store.getString(samples[i], "missing"), samples[(i + 1) % samples.size()]);
        EXPECT_EQ(store.getInt("int:" + samples[i]), static_cast<int>(i) + 1);
    }
    // The table survived the metacharacters, and a prefix of a NUL-holding key is another key.
    EXPECT_EQ(store.getString("nul", "missing"), "missing");

    // An empty view may carry no pointer at all; it is still the empty key and the empty value.
    store.setString(std::string_view{}, std::string_view{});
    EXPECT_TRUE(store.hasKey(""));
    EXPECT_EQ(store.getString("", "missing"), "");
}

TYPED_TEST(PrefsStoreContract, WriteObserverSeesEveryWriteInOrderAfterItIsStored) {
    PrefsStore& store = *this->store_;
    std::vector<std::pair<std::string, PrefsValue>> seen;
    std::vector<bool> readBackMatches;
    // The key arrives as a view, so it is copied into a string before being kept for the
    // comparison after the writes.
    store.setWriteObserver([&](std::string_view key, const PrefsValue& value, std::string_view failure) {
        EXPECT_EQ(failure, "");
        seen.emplace_back(std::string(key), value);
        // The observer reads the store from inside the write's own notification, so a store must
        // already hold the new value and accept a nested read when it calls out. The fallbacks -1
        // and "?" differ from the values written here, so a value not yet stored counts as a
        // mismatch.
        const bool matches = std::holds_alternative<int>(value)
                                 ? store.getInt(key, -1) == std::get<int>(value)
                                 : store.getString(key, "?") == std::get<std::string>(value);
        readBackMatches.push_back(matches);
    });

    store.setInt("LevelTry", 1);
    store.setString("CurretIndexScene", "Level_01");
    store.setInt("LevelTry", 1); // a repeated value is still a write
    (void)store.getInt("LevelTry");
    EXPECT_TRUE(store.commit());
    store.setString("LevelTry", "two");

    const std::vector<std::pair<std::string, PrefsValue>> expected = {
        {"LevelTry", PrefsValue(1)},
        {"CurretIndexScene", PrefsValue(std::string("Level_01"))},
        {"LevelTry", PrefsValue(1)},
        {"LevelTry", PrefsValue(std::string("two"))},
    };
    // Four writes give four entries. The read and the commit made in between must add none.
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(readBackMatches, std::vector<bool>(expected.size(), true));

    // A null observer detaches the callback, so the write of 3 leaves seen at four entries.
    store.setWriteObserver(nullptr);
    store.setInt("LevelTry", 3);
    EXPECT_TRUE(store.commit());
    EXPECT_EQ(seen.size(), expected.size());
    EXPECT_EQ(store.lostWrites(), 0u);
}

// ---- The SQLite file ----

class SqlitePrefsStoreTest : public ::testing::Test {
protected:
    TempDir dir_;
};

TEST_F(SqlitePrefsStoreTest, OtherStoresSeeABatchOnceItIsCommittedAndItSurvivesReopening) {
    // Neither "new" nor "nested" exists yet, so opening has to create the missing parent folders.
    const fs::path file = dir_.path() / "new" / "nested" / "prefs.db";
    {
        auto first = openOrFail(file);
        auto second = openOrFail(file);
        // Two separate connections to one file, which is what makes the difference between open
        // and committed batches visible.
        ASSERT_TRUE(first && second);
        first->setInt("ValueLoveLevel", 3);
        first->setString("CurretIndexScene", "Level_02");
        EXPECT_EQ(first->getInt("ValueLoveLevel"), 3) << "the batch reads back in its own store";
        EXPECT_FALSE(second->hasKey("ValueLoveLevel")) << "and nowhere else before its commit";
        EXPECT_TRUE(first->commit());
        EXPECT_EQ(second->getInt("ValueLoveLevel"), 3);
        EXPECT_EQ(second->getString("CurretIndexScene"), "Level_02");

        // Neither store caches: each sees what the other commits afterwards.
        first->setInt("ValueLoveLevel", 4);
        EXPECT_TRUE(first->commit());
        EXPECT_EQ(second->getInt("ValueLoveLevel"), 4);
        second->setInt("saveScene", 7);
        EXPECT_TRUE(second->commit());
        EXPECT_EQ(first->getInt("saveScene"), 7);

        // A write that repeats the stored value opens no transaction: the file stays free for the other
        // store, which would otherwise wait for the lock and fail.
        first->setInt("saveScene", 7);
        second->setInt("LevelTry", 1);
        EXPECT_TRUE(second->commit());
        // The batch of the first store holds only the repeated 7, so there is nothing to write,
        // and commit() still reports success.
        EXPECT_TRUE(first->commit());
        second->setInt("LevelTry", 2); // closing commits what is left
    }
    // Closed, the store is the one file again, in the rollback journal that every reader understands.
    EXPECT_FALSE(fs::exists(file.string() + "-wal"));
    EXPECT_FALSE(fs::exists(file.string() + "-shm"));
    sqlite3* db = nullptr;
    // The check uses a plain read-only connection rather than the store, so that looking at the
    // journal mode cannot change it.
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* mode = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &mode, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(mode), SQLITE_ROW);
    // The text belongs to the statement and is valid only until sqlite3_finalize, so it is
    // compared before that call.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "delete");
    sqlite3_finalize(mode);
    sqlite3_close(db);

    auto reopened = openOrFail(file);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->getInt("ValueLoveLevel"), 4);
    EXPECT_EQ(reopened->getString("CurretIndexScene"), "Level_02");
    EXPECT_EQ(reopened->getInt("saveScene"), 7);
    EXPECT_EQ(reopened->getInt("LevelTry"), 2);
    EXPECT_EQ(reopened->file(), file);
}

// A long session: the log is folded into the file off the game's thread each time it passes its size, so
// it stays about that size instead of growing with the session, and nothing written is lost or changed.
TEST_F(SqlitePrefsStoreTest, ALongSessionsLogIsFoldedOnItsOwnThreadAndStaysSmall) {
    const fs::path file = dir_.path() / "long.db";
    auto store = openOrFail(file);
    ASSERT_NE(store, nullptr);
    // file_size without an error_code throws when the log is missing, so this may only be called
    // while the store is open and has written to it.
    const auto logBytes = [&] { return fs::file_size(file.string() + "-wal"); };
    std::uintmax_t largest = 0;
    for (int batch = 1; batch <= 6000; ++batch) {
        store->setInt("LevelTry", batch);
        // The scene alternates with the batch number and LevelTry counts up, so no batch merely
        // repeats stored values, which would add nothing to the log. Batch 6000 is even, so the
        // last scene is "Level2".
        store->setString("CurretIndexScene", batch % 2 ? "Level1" : "Level2");
        ASSERT_TRUE(store->commit());
        if (batch % 500 == 0) {
            store->settleLogFolds(); // lets a requested fold finish before the size is looked at
            largest = std::max(largest, logBytes());
        }
    }
    EXPECT_GE(store->settleLogFolds(), 2u)
        << "6,000 commits pass the fold size of 1,000 pages more than once";
    // The bound is 6,553,600 bytes. At one frame of 4,120 bytes per commit, a log that never
    // restarted would reach about 24.7 million bytes after 6,000 commits.
    EXPECT_LT(largest, std::uintmax_t{1600} * 4096) << "the log restarts after each fold";
    EXPECT_EQ(store->getInt("LevelTry"), 6000);
    // The store must be closed before the next two checks: closing removes the log, and the
    // reopened store then shows what the database file alone holds.
    store.reset();
    EXPECT_FALSE(fs::exists(file.string() + "-wal"));
    auto reopened = openOrFail(file);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->getInt("LevelTry"), 6000);
    EXPECT_EQ(reopened->getString("CurretIndexScene"), "Level2");
}

TEST_F(SqlitePrefsStoreTest, AKilledProcessKeepsEveryCommittedBatchAndNoPartOfTheOpenOne) {
    const fs::path file = dir_.path() / "prefs.db";
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    // The child leaves through _exit or the signal, so it never returns into the test runner and
    // does not run the destructor of the inherited fixture, which would delete the directory the
    // parent still needs.
    if (child == 0) {
        std::string error;
        auto store = SqlitePrefsStore::open(file, error);
        if (store == nullptr) _exit(1);
        store->setInt("LevelTry", 11);
        store->setString("CurretIndexScene", "Level_05");
        store->setInt("LevelTry", 12);
        if (!store->commit()) _exit(1);
        // These two writes form the open batch. After the kill the parent must read 12, not 13,
        // and find no saveScene.
        store->setInt("LevelTry", 13);
        store->setInt("saveScene", 2);
        kill(getpid(), SIGKILL); // no commit, no destructor, no clean close
        _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Requiring death by SIGKILL tells the intended end from exit code 1, which means that opening
    // or committing failed in the child.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

    auto store = openOrFail(file); // passes the integrity check
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getInt("LevelTry"), 12);
    EXPECT_EQ(store->getString("CurretIndexScene"), "Level_05");
    EXPECT_FALSE(store->hasKey("saveScene"));
}

// What a batch that cannot be kept tells: the error handler, the observer (once per write, with why it is
// lost), the lost-write count and commit(); and the file keeps its last committed state.
TEST_F(SqlitePrefsStoreTest, ABatchWithAFailedWriteIsLostWholeAndSaysSo) {
    const fs::path file = dir_.path() / "prefs.db";
    auto store = openOrFail(file);
    ASSERT_NE(store, nullptr);
    std::vector<std::string> errors, seen;
    store->setErrorHandler([&](std::string_view message) { errors.emplace_back(message); });
    store->setWriteObserver([&](std::string_view key, const PrefsValue&, std::string_view failure) {
        seen.push_back(std::string(key) + (failure.empty() ? "" : " lost: " + std::string(failure)));
    });
    store->setInt("LevelTry", 1);
    // The baseline value 1 has to be committed before runSql, because an open batch would hold the
    // write lock and keep the other connection from creating its triggers.
    ASSERT_TRUE(store->commit());
    // Another tool refuses one key; RAISE(ABORT) fails the statement and leaves the transaction open,
    // RAISE(ROLLBACK) ends the transaction as a full disk does.
    runSql(file, "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'bad' "
                 "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                 "CREATE TRIGGER undo BEFORE INSERT ON prefs WHEN NEW.key = 'worse' "
                 "BEGIN SELECT RAISE(ROLLBACK, 'rolled back'); END;");
    for (const char* bad : {"bad", "worse"}) {
        SCOPED_TRACE(bad);
        errors.clear();
        seen.clear();
        const std::string cause = std::string(bad) == "bad" ? "refused" : "rolled back";
        store->setInt("LevelTry", 2);
        // The key equals the name that one of the triggers watches for, so the insert fails inside
        // SQLite while the store itself sees an ordinary write.
        store->setInt(bad, 1);
        store->setInt("saveScene", 3); // refused at once: the frame is lost already
        EXPECT_EQ(store->getInt("LevelTry"), 1) << "the store reads what the file holds";
        EXPECT_FALSE(store->commit());
        // LevelTry shows up twice: first as stored, then as lost once the failure of the second
        // write takes the whole batch with it. The refused keys show up once, already marked as
        // lost.
        EXPECT_EQ(seen,
                  std::vector<std::string>({"LevelTry", std::string(bad) + " lost: not stored: " + cause,
                                            "LevelTry lost: lost with a failed write of its frame: " + cause,
                                            "saveScene lost: not stored: " + cause}));
        // The handler hears of the two writes refused directly; the earlier LevelTry write, lost
        // along with them, is told to the observer only.
        ASSERT_EQ(errors.size(), 2u);
        EXPECT_NE(errors[0].find("cannot write key '" + std::string(bad) + "': " + cause), std::string::npos)
            << errors[0];
        EXPECT_NE(errors[1].find("cannot write key 'saveScene'"), std::string::npos) << errors[1];
    }
    // Three writes are lost in each pass, LevelTry, the refused key and saveScene, and two passes
    // make 6.
    EXPECT_EQ(store->lostWrites(), 6u);

    // The next batch is a fresh start.
    seen.clear();
    store->setInt("LevelTry", 5);
    EXPECT_TRUE(store->commit());
    EXPECT_EQ(seen, std::vector<std::string>({"LevelTry"}));
    // A second connection reads the value, which shows that it reached the file and not just the
    // batch of the first store.
    EXPECT_EQ(openOrFail(file)->getInt("LevelTry"), 5);
}

TEST_F(SqlitePrefsStoreTest, ABatchThatFindsTheFileLockedFailsAfterItsWait) {
    const fs::path file = dir_.path() / "prefs.db";
    auto holder = openOrFail(file);
    auto store = openOrFail(file);
    ASSERT_TRUE(holder && store);
    std::vector<std::string> errors;
    store->setErrorHandler([&](std::string_view message) { errors.emplace_back(message); });
    holder->setInt("LevelTry", 1); // its batch holds the write lock until it commits

    store->setInt("saveScene", 2);
    store->setInt("LevelTry", 3); // the same batch does not wait a second time
    // Both writes of the failed batch count as lost, though only the first ran into the lock.
    EXPECT_FALSE(store->commit());
    EXPECT_EQ(store->lostWrites(), 2u);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("cannot write key 'saveScene': database is locked"), std::string::npos)
        << errors[0];
    // The holder's batch is not harmed by the other store's failure. Its commit frees the lock,
    // and the retry below starts a new batch.
    EXPECT_TRUE(holder->commit());
    store->setInt("saveScene", 2);
    EXPECT_TRUE(store->commit());
    EXPECT_EQ(holder->getInt("saveScene"), 2);
}

// The first write of a batch reads the key and writes it in one transaction; finding the write lock taken,
// it cannot wait inside that read, so it starts over and waits like any batch: here the holder commits
// while it waits, and the write lands.
TEST_F(SqlitePrefsStoreTest, AFirstWriteThatFindsTheFileLockedWaitsAndLandsOnceTheLockIsFree) {
    const fs::path file = dir_.path() / "prefs.db";
    auto holder = openOrFail(file);
    auto store = openOrFail(file);
    ASSERT_TRUE(holder && store);
    store->setInt("saveScene", 1);
    ASSERT_TRUE(store->commit());
    std::vector<std::string> errors;
    store->setErrorHandler([&](std::string_view message) { errors.emplace_back(message); });

    holder->setInt("LevelTry", 1); // holds the write lock
    std::atomic<pid_t> writer{0};
    std::atomic<bool> written{false};
    std::thread write([&] {
        writer = ::gettid();
        store->setInt("saveScene", 2);
        written = true;
    });
    // The lock is freed only once the write is seen waiting for it (asleep, not done), however slowly the
    // machine runs; the store waits a second, which is plenty for this look.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(900);
    bool waiting = false;
    while (!written && !waiting && std::chrono::steady_clock::now() < giveUp) {
        waiting = writer != 0 && asleep(writer);
        std::this_thread::yield();
    }
    EXPECT_TRUE(waiting && !written) << "the first write was not seen waiting for the lock";
    EXPECT_TRUE(holder->commit());
    write.join();
    store->setInt("LevelTry", 3);
    EXPECT_TRUE(store->commit());
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(store->lostWrites(), 0u);
    EXPECT_EQ(holder->getInt("saveScene"), 2);
    EXPECT_EQ(holder->getInt("LevelTry"), 3);
}

// A store opened with a lock wait of its own waits that long, not the game's second, for a lock another
// connection holds, and then fails the batch as any locked batch does.
TEST_F(SqlitePrefsStoreTest, AStoreWaitsForALockAsLongAsItWasOpenedTo) {
    const fs::path file = dir_.path() / "prefs.db";
    auto holder = openOrFail(file);
    std::string error;
    constexpr std::chrono::milliseconds kWait{150};
    auto store = SqlitePrefsStore::open(file, error, SqlitePrefsStore::Access::ReadWrite, kWait);
    ASSERT_TRUE(holder && store) << error;
    std::vector<std::string> errors;
    store->setErrorHandler([&](std::string_view message) { errors.emplace_back(message); });
    holder->setInt("LevelTry", 1); // its batch holds the write lock until it commits
    const auto start = std::chrono::steady_clock::now();
    store->setInt("saveScene", 2);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(store->commit());
    EXPECT_GE(waited, kWait);
    EXPECT_LT(waited, SqlitePrefsStore::kLockWait) << "the default wait is not the one it was opened with";
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("cannot write key 'saveScene': database is locked"), std::string::npos)
        << errors[0];
}

// Only a database that holds no table at all is one a store may be made in without losing anything (as it
// is while another process creates its store); a store, another program's table or a file that is no
// database is not.
TEST_F(SqlitePrefsStoreTest, HoldsNoTableOnlyForADatabaseWithoutTables) {
    const struct {
        const char* name;
        std::function<void(const fs::path&)> prepare;
        bool holdsNoTable;
    } cases[] = {
        {"a database nothing was written to", [](const fs::path& f) { runSql(f, "PRAGMA user_version = 7"); },
         true},
        {"a store", [](const fs::path& f) { openOrFail(f)->setInt("LevelTry", 1); }, false},
        {"another program's table", [](const fs::path& f) { runSql(f, "CREATE TABLE notes(text TEXT)"); },
         false},
        {"a text file", [](const fs::path& f) { writeBytes(f, "LevelTry=2\n"); }, false},
        {"nothing", [](const fs::path&) {}, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir_.path() / ("case" + std::to_string(n++) + ".db");
        c.prepare(file);
        const std::string before = fs::exists(file) ? readBytes(file) : "";
        EXPECT_EQ(SqlitePrefsStore::holdsNoTable(file), c.holdsNoTable);
        EXPECT_EQ(fs::exists(file) ? readBytes(file) : "", before) << "looking changes nothing";
    }
}

// Writers that each open the store, write a key and close it again, as three `casework prefs set` loops
// do: every open and every write waits for the others' locks up to its second (the opens and closes
// switch the file's journal mode, which SQLite refuses at once instead of waiting), so no write is refused
// sooner, and every write that was not refused is in the file. (A few are refused after the whole second:
// with a store opened and closed for every write, the switches queue up behind each other.)
TEST_F(SqlitePrefsStoreTest, ConcurrentWritersAreNeverRefusedWithinTheLockWait) {
    const fs::path file = dir_.path() / "prefs.db";
    constexpr int kWriters = 3, kWrites = 50;
    std::atomic<int> stored{0};
    std::vector<std::string> early; // refusals that came before the wait was up
    std::mutex earlyMutex;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            for (int i = 0; i < kWrites; ++i) {
                const auto start = std::chrono::steady_clock::now();
                std::string error;
                bool ok = false;
                if (auto store = casework::SqlitePrefsStore::open(file, error)) {
                    store->setErrorHandler([&](std::string_view message) { error = message; });
                    store->setInt("k" + std::to_string(w) + "-" + std::to_string(i), i);
                    ok = store->commit();
                }
                if (ok) ++stored;
                if (!ok && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1000)) {
                    std::lock_guard lock(earlyMutex);
                    early.push_back(error);
                }
            }
        });
    for (std::thread& t : writers)
        t.join();
    EXPECT_TRUE(early.empty()) << early.size() << " refused early, the first: " << early.front();
    std::string error;
    auto reader = casework::SqlitePrefsStore::open(file, error, casework::SqlitePrefsStore::Access::ReadOnly);
    ASSERT_TRUE(reader) << error;
    EXPECT_EQ(reader->keys().size(), static_cast<std::size_t>(stored.load()));
}

// A key that is there already is updated in place, so the commit of a frame that changes values it holds
// adds one page to the log (a replace of the row would also rewrite the key's index: two pages).
TEST_F(SqlitePrefsStoreTest, ChangingAStoredValueAddsOnePageToTheLog) {
    const fs::path file = dir_.path() / "prefs.db";
    auto store = openOrFail(file);
    ASSERT_NE(store, nullptr);
    store->setInt("LevelTry", 1);
    store->setString("CurretIndexScene", "Level_01");
    ASSERT_TRUE(store->commit());
    const auto before = fs::file_size(file.string() + "-wal");
    store->setInt("LevelTry", 2);
    store->setString("CurretIndexScene", "Level_02");
    ASSERT_TRUE(store->commit());
    const std::uintmax_t frame = 24 + pageSize(file); // a log frame: its header and one page
    ASSERT_GT(frame, 24u);
    EXPECT_EQ(fs::file_size(file.string() + "-wal") - before, frame);
    EXPECT_EQ(store->getInt("LevelTry"), 2);
    EXPECT_EQ(store->getString("CurretIndexScene"), "Level_02");
}

TEST_F(SqlitePrefsStoreTest, AReadOnlyStoreReadsEveryCommittedBatchAndNeverChangesTheFile) {
    const fs::path file = dir_.path() / "prefs.db", killed = dir_.path() / "killed.db";
    {
        auto store = openOrFail(file);
        store->setInt("LevelTry", 4);
        ASSERT_TRUE(store->commit());
        // A killed run's files: the database with its log, committed batches still in the log.
        fs::copy_file(file, killed);
        fs::copy_file(file.string() + "-wal", killed.string() + "-wal");
    }
    for (const fs::path& f : {file, killed}) {
        SCOPED_TRACE(f.filename().string());
        const std::string before = readBytes(f);
        const auto stamp = fs::last_write_time(f);
        {
            // The inner block closes the reader before the bytes and the time stamp are compared,
            // so a change made on closing would be caught as well.
            std::string error;
            auto reader = SqlitePrefsStore::open(f, error, SqlitePrefsStore::Access::ReadOnly);
            ASSERT_NE(reader, nullptr) << error;
            std::vector<std::string> errors;
            reader->setErrorHandler([&](std::string_view message) { errors.emplace_back(message); });
            EXPECT_EQ(reader->getInt("LevelTry"), 4);
            // The write is accepted by the interface but fails at the file: one error, one lost
            // write and a failed commit().
            reader->setInt("LevelTry", 5);
            EXPECT_FALSE(reader->commit());
            EXPECT_EQ(reader->lostWrites(), 1u);
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find("readonly"), std::string::npos) << errors[0];
        }
        EXPECT_EQ(readBytes(f), before);
        EXPECT_EQ(fs::last_write_time(f), stamp);
    }
    std::string error;
    EXPECT_EQ(SqlitePrefsStore::open(dir_.path() / "none.db", error, SqlitePrefsStore::Access::ReadOnly),
              nullptr);
    EXPECT_FALSE(fs::exists(dir_.path() / "none.db"));
    // A valid database that lacks the expected table, so the refusal comes from the check of the
    // contents and not from a failure to open.
    runSql(dir_.path() / "empty.db", "CREATE TABLE other(x)");
    EXPECT_EQ(SqlitePrefsStore::open(dir_.path() / "empty.db", error, SqlitePrefsStore::Access::ReadOnly),
              nullptr);
    EXPECT_NE(error.find("it holds no 'prefs' table"), std::string::npos) << error;
}

TEST_F(SqlitePrefsStoreTest, RemoveTakesTheCompanionFilesAndRefusesAFolder) {
    const fs::path file = dir_.path() / "prefs.db";
    std::string error;
    EXPECT_TRUE(SqlitePrefsStore::remove(file, error)) << "nothing to remove is no failure";
    {
        auto store = openOrFail(file);
        store->setInt("LevelTry", 1);
        ASSERT_TRUE(store->commit());
        ASSERT_TRUE(fs::exists(file.string() + "-wal")) << "an open store writes ahead";
        // Removing while a killed run's files are still there leaves nothing to replay.
        fs::copy_file(file, dir_.path() / "copy.db");
        fs::copy_file(file.string() + "-wal", dir_.path() / "copy.db-wal");
    }
    const fs::path killed = dir_.path() / "copy.db";
    ASSERT_TRUE(SqlitePrefsStore::remove(killed, error)) << error;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        EXPECT_FALSE(fs::exists(killed.string() + suffix)) << suffix;

    // Closing the store removed the real log, which leaves its name free for a folder.
    fs::create_directories(file.string() + "-wal");
    EXPECT_FALSE(SqlitePrefsStore::remove(file, error));
    EXPECT_NE(error.find("'" + file.string() + "-wal': it is a folder"), std::string::npos) << error;
    // The folder is met before the database is touched, so a removal that fails halfway does not
    // cost the data.
    EXPECT_TRUE(fs::exists(file)) << "the database goes last";
}

TEST_F(SqlitePrefsStoreTest, FilesThatCannotServeAreRefusedWithTheirNameAndLeftUntouched) {
    struct Case {
        const char* name;
        const char* path; // relative to the test's directory
        std::function<void(const fs::path&)> prepare;
        const char* cause; // a fragment of the expected message
    };
    const std::vector<Case> cases = {
        {"random bytes", "random.db", [](const fs::path& f) { writeBytes(f, randomBytes(8192, 7)); },
         "not a database"},
        {"a text file", "text.db", [](const fs::path& f) { writeBytes(f, "ValueLoveScale=3\nLevelTry=2\n"); },
         "not a database"},
        {"a database with a damaged page", "damaged.db",
         [](const fs::path& f) {
             {
                 // The block closes the store, so all rows are in the main file when it is
                 // damaged. The 400 values of 300 characters take at least 120,000 bytes, so bytes
                 // 12,288 to 16,383, the fourth page of 4,096, lie well inside.
                 auto store = openOrFail(f);
                 for (int i = 0; i < 400; ++i)
                     store->setString("key" + std::to_string(i), std::string(300, 'v'));
             }
             writeBytes(f, randomBytes(4096, 11), 3 * 4096);
         },
         "malformed"},
        {"a foreign prefs table", "foreign.db",
         [](const fs::path& f) { runSql(f, "CREATE TABLE prefs(name TEXT, value BLOB)"); }, "'prefs' table"},
        {"a prefs table without its primary key", "nokey.db",
         [](const fs::path& f) {
             // The columns are the ones the store uses and only the key constraint is missing, so
             // comparing column names alone would not catch this file.
             runSql(f, "CREATE TABLE prefs(key TEXT, kind INTEGER, int_value INTEGER, text_value TEXT)");
         },
         "primary key"},
        {"a directory", "folder.db", [](const fs::path& f) { fs::create_directories(f); }, ""},
        {"a path under a regular file", "blocker/prefs.db",
         [](const fs::path& f) { writeBytes(f.parent_path(), "plain file"); }, "folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir_.path() / c.path;
        c.prepare(file);
        // For a folder or a path that does not exist, both readings are the empty string, and the
        // comparison then only shows that no regular file has appeared there.
        const std::string before = fs::is_regular_file(file) ? readBytes(file) : "";

        std::string error;
        auto store = SqlitePrefsStore::open(file, error);
        EXPECT_EQ(store, nullptr);
        EXPECT_NE(error.find("'" + file.string() + "'"), std::string::npos) << error;
        EXPECT_NE(error.find(c.cause), std::string::npos) << error;
        EXPECT_EQ(fs::is_regular_file(file) ? readBytes(file) : "", before);
    }
}

TEST_F(SqlitePrefsStoreTest, FailuresAfterOpeningAreReportedAndReadsGiveTheDefault) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> sabotage;
    };
    const std::vector<Case> cases = {
        {"table dropped by another tool", [](const fs::path& f) { runSql(f, "DROP TABLE prefs"); }},
        {"file, log and log index overwritten with garbage",
         [](const fs::path& f) {
             writeBytes(f, randomBytes(8192, 3));
             writeBytes(f.string() + "-wal", randomBytes(8192, 5));
             writeBytes(f.string() + "-shm", randomBytes(8192, 9));
         }},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // A file of its own for each case, so the damage done in one cannot reach the next.
        const fs::path file = dir_.path() / ("prefs" + std::to_string(i) + ".db");
        auto store = openOrFail(file);
        ASSERT_NE(store, nullptr);
        std::vector<std::string> errors;
        store->setErrorHandler([&](std::string_view message) { errors.emplace_back(message); });
        int observed = 0;
        int lost = 0;
        store->setWriteObserver([&](std::string_view, const PrefsValue&, std::string_view failure) {
            ++observed;
            lost += failure.empty() ? 0 : 1;
        });
        store->setInt("LevelTry", 2);
        store->setString("CurretIndexScene", "Level_01");
        // Committing first releases the write lock, which the other connection needs in order to
        // drop the table, and makes sure the values really were in the file before it was damaged.
        ASSERT_TRUE(store->commit());
        ASSERT_TRUE(errors.empty()) << errors.front();

        cases[i].sabotage(file);

        EXPECT_EQ(store->getInt("LevelTry", -1), -1);
        EXPECT_EQ(store->getString("CurretIndexScene", "none"), "none");
        EXPECT_FALSE(store->hasKey("LevelTry"));
        store->setInt("LevelTry", 3);
        // Three failed reads and one failed write, each reported once and in call order, which is
        // why index 0 is the first read and index 3 the write.
        ASSERT_EQ(errors.size(), 4u);
        for (const std::string& message : errors)
            EXPECT_NE(message.find(file.string()), std::string::npos);
        EXPECT_NE(errors[0].find("cannot read key 'LevelTry'"), std::string::npos) << errors[0];
        EXPECT_NE(errors[3].find("cannot write key 'LevelTry'"), std::string::npos) << errors[3];
        // Two writes before the damage and one after it make 3, of which only the last is lost.
        EXPECT_EQ(observed, 3); // the failed write is still a write the caller made
        EXPECT_EQ(lost, 1);
        EXPECT_FALSE(store->commit());
    }
}

TEST_F(SqlitePrefsStoreTest, WithoutAHandlerFailuresGoToStderr) {
    const fs::path file = dir_.path() / "prefs.db";
    auto store = openOrFail(file);
    ASSERT_NE(store, nullptr);
    runSql(file, "DROP TABLE prefs");

    ::testing::internal::CaptureStderr();
    // The capture starts after the table is dropped, so the text holds only what this read prints.
    EXPECT_EQ(store->getInt("saveScene", 1), 1);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("cannot read key 'saveScene'"), std::string::npos) << printed;
    EXPECT_NE(printed.find(file.string()), std::string::npos) << printed;
}

TEST_F(SqlitePrefsStoreTest, RowsThatBreakTheFormatReadAsMissingAndAreReported) {
    const fs::path file = dir_.path() / "prefs.db";
    auto store = openOrFail(file);
    ASSERT_NE(store, nullptr);
    std::vector<std::string> errors;
    store->setErrorHandler([&](std::string_view message) { errors.emplace_back(message); });
    // The values follow the column order key, kind, int_value, text_value; kind 0 marks an integer
    // and kind 1 a text. 4294967296 is 2^32, which cut down to 32 bits would become 0, so the
    // range has to be checked before narrowing.
    runSql(file, "INSERT INTO prefs VALUES"
                 "('too big', 0, 4294967296, NULL),"
                 "('int as text', 0, 'seven', NULL),"
                 "('no text', 1, NULL, NULL),"
                 "('unknown kind', 5, 1, 'x'),"
                 "('fine', 0, 7, NULL)");

    for (const char* key : {"too big", "int as text", "no text", "unknown kind"}) {
        SCOPED_TRACE(key);
        errors.clear();
        // hasKey only asks whether the row exists, so it is true even though neither getter can
        // make a value of the row.
        EXPECT_TRUE(store->hasKey(key));
        EXPECT_EQ(store->getInt(key, -1), -1);
        EXPECT_EQ(store->getString(key, "none"), "none");
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors.back().find(std::string("'") + key + "'"), std::string::npos) << errors.back();
    }
    errors.clear();
    // A well-formed row in the same table still reads normally and reports nothing, so one bad row
    // does not spoil its neighbours.
    EXPECT_EQ(store->getInt("fine"), 7);
    EXPECT_TRUE(errors.empty());
}

} // namespace
} // namespace casework
