// Progress values in the store, the level reports and the route to the next scene.
#include "casework/progress/StatisticsEventSystem.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/store/PrefsStore.h"
#include "casework/progress/Item.h"
#include "casework/progress/ScenesManager.h"
#include "casework/services/AnalyticsEventsHandler.h"
#include "support/ServiceHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

namespace casework {
namespace {

using ::testing::ElementsAre;
using Stats = StatisticsEventSystem;

/// A level scene "Level" whose manager routes to "Next" or "Extra", with a holder and an analytics front.
struct LevelWorld : test::ServiceHost {
    // Set by the builder when scene 0 is made, and valid only while that scene is loaded.
    Stats* holder = nullptr;
    LevelWorld() {
        // The builder captures this, so a LevelWorld must not be copied or moved. Next and Extra
        // stay empty, as the tests only check which of them was reached.
        world.setSceneList({"Level", "Next", "Extra"}, [this](World& w, int index, std::string&) {
            if (index != 0) return true;
            w.createObject("Analytics").add<AnalyticsEventsHandler>();
            holder = w.createObject("Stats").add<Stats>();
            auto* routing = w.createObject("Routing").add<ScenesManager>();
            routing->NextLevel = "Next";
            routing->AdditionalSceneId = "Extra";
            return true;
        });
        std::string error;
        EXPECT_TRUE(world.loadSceneNow(0, error)) << error;
        // The manager publishes its targets in its first frame; without this step EndLevel would
        // find no next level to load.
        world.frame(0.02f);
    }
};

TEST(StatisticsEventSystem, FinishOfCountedLevelWritesTheExactLineAndEventsInOrder) {
    LevelWorld host;
    // Different values show which counter goes where: LevelCount, 3, becomes level_number;
    // levelTry, 7, becomes level_count and the social value.
    host.holder->LevelCount = 3;
    host.holder->levelTry = 7;
    host.journal.clear();
    host.holder->EndLevel(std::string("Level3"), "Win", 95);
    // Matches the whole journal, so the order is fixed too: log line, analytics, then social.
    // StartLevel and RestartLevel send social before analytics.
    EXPECT_THAT(
        host.journal,
        ElementsAre("info: LevelCount:3 NameLevel: Level3 levelTry: 7 LevelLoop: 0 Resultat: Win timeLev: 95",
                    "analytics level_finish "
                    "{\"level_number\":3,\"level_name\":\"Level3\",\"level_count\":7,\"level_loop\":0,"
                    "\"result\":\"Win\",\"time\":95}",
                    "social Level Complite {\"EndLvl\":\"7\"}"));
}

TEST(StatisticsEventSystem, StartAndRestartReportsWithAnAbsentName) {
    LevelWorld host;
    host.holder->levelTry = 1;
    host.journal.clear();
    host.holder->StartLevel(std::nullopt);
    host.holder->RestartLevel(std::nullopt, "Restart", 12);
    // An absent name is empty in the log line, hence the two spaces, and null in the analytics
    // JSON.
    EXPECT_THAT(
        host.journal,
        ElementsAre("info: LevelCount:0 NameLevel:  levelTry: 1 LevelLoop: 0",
                    "social Level Started {\"Start\":\"1\"}",
                    "analytics level_start {\"level_number\":0,\"level_name\":null,\"level_count\":1,"
                    "\"level_loop\":0}",
                    "info: LevelCount:0 NameLevel:  levelTry: 1 LevelLoop: 0 Resultat: Restart timeLev: 12",
                    "social Lose Level {\"Lose\":\"1\"}",
                    "analytics level_finish {\"level_number\":0,\"level_name\":null,\"level_count\":1,"
                    "\"level_loop\":0,\"result\":\"Restart\",\"time\":12}"));
    EXPECT_EQ(host.world.prefs().getInt("LevelTry"), 0) << "a report changes no counter";
}

TEST(StatisticsEventSystem, AdditionalSceneRule) {
    struct Case {
        bool switchOn;
        int invoke;
        int counter;
        const char* scene;
        int counterAfter;
    };
    // Extra needs the switch on and counter >= invoke, and taking it resets the counter to 0. With
    // invoke 3, a counter of 2 goes to Next and stays 2, while 3 and 4 go to Extra. An invoke of 0
    // is met by a counter of 0. Switched off, even 7 against 0 goes to Next and is kept.
    const Case cases[] = {
        {true, 3, 2, "Next", 2},  {true, 3, 3, "Extra", 0}, {true, 3, 4, "Extra", 0},
        {true, 0, 0, "Extra", 0}, {false, 3, 3, "Next", 3}, {false, 0, 7, "Next", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "switch " << c.switchOn << " invoke " << c.invoke << " counter " << c.counter);
        LevelWorld host;
        host.holder->SetAdditionalScene(c.switchOn);
        host.holder->InvokeAdditionalScene = c.invoke;
        host.holder->CounterAdditionalScene = c.counter;
        host.holder->EndLevel(std::string("L"), "Win", 1);
        // Read before the frame below, which carries out the load and replaces the scene the
        // holder belongs to.
        EXPECT_EQ(host.holder->CounterAdditionalScene, c.counterAfter);
        host.world.frame(0.02f);
        EXPECT_EQ(host.world.activeSceneName(), c.scene);
    }
}

TEST(StatisticsEventSystem, FreshInstallHolderAndCounters) {
    test::ServiceHost host;
    EXPECT_EQ(Stats::ValueLoveLevel, 1) << "program start";
    auto* holder = host.world.createObject("Stats").add<Stats>();
    EXPECT_EQ(Stats::statisticsEventSystem.get(), holder);
    // Creating the holder loads the values from the store, where an absent key reads as 0; the
    // initial 1 lasts only until then.
    EXPECT_EQ(Stats::ValueLoveLevel, 0);
    EXPECT_EQ(Stats::ValueLoveScale, 0);
    EXPECT_EQ(holder->levelTry + holder->LevelCount + holder->LevelLoop, 0);

    holder->AddlevelTry();
    holder->AddLevelCount();
    holder->AddLevelCount();
    holder->AddLevelLoop();
    const PrefsStore& prefs = host.world.prefs();
    // The Add calls write through to the store with no separate save. LevelCount is kept under the
    // key AddLevelCount.
    EXPECT_EQ(prefs.getInt("LevelTry"), 1);
    EXPECT_EQ(prefs.getInt("AddLevelCount"), 2);
    EXPECT_EQ(prefs.getInt("AddLevelLoop"), 1);
    EXPECT_EQ(holder->CounterAdditionalScene, 2);

    // A second holder reloads the counters; its additional-scene counter starts afresh.
    auto* second = host.world.createObject("Stats2").add<Stats>();
    EXPECT_EQ(second->levelTry, 1);
    EXPECT_EQ(second->LevelCount, 2);
    EXPECT_EQ(second->LevelLoop, 1);
    EXPECT_EQ(second->CounterAdditionalScene, 0);
}

int rewrittenTo = 0;
// A listener that replaces the value while its change is being announced. It assigns the field
// directly, since SetLoveScale would announce again from inside the listener.
void carryOver(int) {
    Stats::ValueLoveScale = rewrittenTo;
}
std::vector<int> seenLevels;
void recordLevel(int value) {
    seenLevels.push_back(value);
}

TEST(StatisticsEventSystem, AffectionChangesAreStoredAsTheListenersLeaveThem) {
    test::ServiceHost host;
    const PrefsStore& prefs = host.world.prefs();
    Stats::AddLoveScale(5); // no listener, no holder: still stored
    EXPECT_EQ(prefs.getInt("ValueLoveScale"), 5);
    // 5 - 8 = -3: the value is not held at zero.
    Stats::RemoveLoveScale(8);
    EXPECT_EQ(Stats::ValueLoveScale, -3);
    EXPECT_EQ(prefs.getInt("ValueLoveScale"), -3);

    rewrittenTo = 1;
    Stats::OnUpdateLoveScale.subscribe(&carryOver);
    // Listeners run before the store is written: 11 is announced, carryOver makes it 1, and 1 is
    // stored. Storing first would leave 11 there.
    Stats::SetLoveScale(11);
    EXPECT_EQ(prefs.getInt("ValueLoveScale"), 1);
    Stats::OnUpdateLoveScale.unsubscribe(&carryOver);

    seenLevels.clear();
    Stats::OnUpdateLoveLevel.subscribe(&recordLevel);
    Stats::AddLoveLevel(2); // from 1 at program start
    Stats::RemoveLoveLevel(5);
    Stats::SetLoveLevel(9);
    // Listeners get the new value, not the change: 1 + 2 = 3, 3 - 5 = -2, then 9. Creating a
    // holder first would have replaced the starting 1 with the stored value.
    EXPECT_THAT(seenLevels, ElementsAre(3, -2, 9));
    EXPECT_EQ(prefs.getInt("ValueLoveLevel"), 9);
}

TEST(StatisticsEventSystem, ValuesPastThe32BitRangeWrapAroundAndAreStoredAsTheyAre) {
    test::ServiceHost host;
    Stats::SetLoveScale(std::numeric_limits<int>::max());
    // Signed overflow is undefined in C++, so this result needs an addition that wraps by
    // definition, such as one on unsigned values.
    Stats::AddLoveScale(1);
    EXPECT_EQ(Stats::ValueLoveScale, std::numeric_limits<int>::min());
    EXPECT_EQ(host.world.prefs().getInt("ValueLoveScale"), std::numeric_limits<int>::min());
    Stats::RemoveLoveScale(1);
    EXPECT_EQ(Stats::ValueLoveScale, std::numeric_limits<int>::max());
}

TEST(StatisticsEventSystem, CarriedItemSetAndCleared) {
    test::ServiceHost host;
    auto* holder = host.world.createObject("Stats").add<Stats>();
    auto* item = host.world.createObject("Knife").add<Item>();
    holder->SetItem(Ref<Item>(item));
    EXPECT_EQ(Stats::Item.get(), item);
    // nullptr becomes an empty Ref, which is how the carried item is cleared.
    holder->SetItem(nullptr);
    EXPECT_FALSE(Stats::Item.isSet());
}

TEST(StatisticsEventSystem, ReportWithoutAnalyticsFrontLogsOnceAndStillRoutes) {
    test::ServiceHost host;
    host.world.setSceneList({"Level", "Next"}, [](World& w, int index, std::string&) {
        if (index == 0) w.createObject("Routing").add<ScenesManager>()->NextLevel = "Next";
        return true;
    });
    std::string error;
    ASSERT_TRUE(host.world.loadSceneNow(0, error));
    host.world.frame(0.02f);
    auto* holder = host.world.createObject("Stats").add<Stats>();
    // With the switch off the route is NextLevel, whatever the additional-scene counter and
    // threshold hold.
    holder->SetAdditionalScene(false);
    host.journal.clear();
    holder->StartLevel(std::string("L"));
    holder->EndLevel(std::string("L"), "Win", 3);
    host.world.frame(0.02f);
    EXPECT_EQ(host.world.activeSceneName(), "Next");
    // Two reports, one error: the absent front is logged once, while both report lines are still
    // written and the load goes ahead.
    EXPECT_EQ(host.entries("error:").size(), 1u);
    EXPECT_EQ(host.entries("info: LevelCount:").size(), 2u);
    EXPECT_TRUE(host.entries("analytics").empty());
}

} // namespace
} // namespace casework
