// The progress store kept as one item of a browser's storage: what a storage that took the last batch holds
// is the whole store as of that batch, and a refused batch is lost whole, reported, and read no more.
#include "casework/engine/store/TextItemPrefsStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using casework::PrefsValue;
using casework::TextItemPrefsStore;

// A storage of one item, which refuses it while `full` is set.
struct Storage {
    std::string item;
    bool full = false;
    int writes = 0;
    TextItemPrefsStore::Writer writer() {
        return [this](const std::string& text) {
            if (full) return false;
            item = text;
            ++writes;
            return true;
        };
    }
};

TEST(TextItemPrefsStore, EachCommitLeavesTheWholeStoreInTheItemAndAStoreOpenedOnItReadsIt) {
    Storage storage;
    std::string error;
    TextItemPrefsStore store("", storage.writer(), error);
    store.setInt("level", 3);
    store.setString(std::string("nul\0key", 7), "Ünïcødé \"quoted\"\n");
    EXPECT_EQ(storage.writes, 0); // nothing before the frame's commit
    ASSERT_TRUE(store.commit());
    EXPECT_EQ(storage.writes, 1);
    store.setInt("level", 3); // puts back what is stored: nothing to write
    ASSERT_TRUE(store.commit());
    EXPECT_EQ(storage.writes, 1);

    TextItemPrefsStore reopened(storage.item, storage.writer(), error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(reopened.getInt("level"), 3);
    EXPECT_EQ(reopened.getString(std::string("nul\0key", 7)), "Ünïcødé \"quoted\"\n");
    EXPECT_FALSE(reopened.hasKey("nul"));
}

TEST(TextItemPrefsStore, ARefusedBatchIsLostWholeReportedAndTheStoreReadsAsBefore) {
    Storage storage;
    std::string error;
    TextItemPrefsStore store("", storage.writer(), error);
    store.setInt("kept", 1);
    ASSERT_TRUE(store.commit());
    const std::string before = storage.item;

    std::vector<std::string> errors, lost;
    store.setErrorHandler([&](std::string_view m) { errors.emplace_back(m); });
    store.setWriteObserver([&](std::string_view key, const PrefsValue&, std::string_view failure) {
        if (!failure.empty()) lost.emplace_back(key);
    });
    struct Case {
        const char* what;
        bool full;
        std::string key;
    } cases[] = {{"storage full", true, "new"}, {"not UTF-8", false, "bad\xff"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        lost.clear();
        storage.full = c.full;
        store.setInt("kept", 2);
        store.setString(c.key, "x");
        EXPECT_FALSE(store.commit());
        EXPECT_EQ(storage.item, before);
        EXPECT_EQ(store.getInt("kept"), 1);
        EXPECT_FALSE(store.hasKey(c.key));
        EXPECT_EQ(lost, (std::vector<std::string>{"kept", c.key}));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("progress not saved"), std::string::npos);
    }
    EXPECT_EQ(store.lostWrites(), 4u);
    storage.full = false;
    store.setInt("kept", 5); // the next batch lands
    EXPECT_TRUE(store.commit());
    TextItemPrefsStore reopened(storage.item, storage.writer(), error);
    EXPECT_EQ(reopened.getInt("kept"), 5);
}

TEST(TextItemPrefsStore, AnItemItCannotReadIsLeftAloneAndTheStoreStartsEmpty) {
    for (const char* item :
         {"not json", "[1,2]", "{\"a\":1.5}", "{\"a\":{\"b\":1}}", "{\"a\":99999999999}"}) {
        SCOPED_TRACE(item);
        Storage storage{item};
        std::string error;
        TextItemPrefsStore store(item, storage.writer(), error);
        EXPECT_NE(error, "");
        EXPECT_FALSE(store.hasKey("a"));
        EXPECT_EQ(storage.item, item);
    }
}

} // namespace
