// A level's start, its play time and its outcome operations.
#include "casework/progress/LevlEvent.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/store/PrefsStore.h"
#include "casework/progress/ScenesManager.h"
#include "casework/progress/StatisticsEventSystem.h"
#include "casework/services/AnalyticsEventsHandler.h"
#include "casework/services/MyTimer.h"
#include "support/ServiceHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cfenv>

namespace casework {
namespace {

using ::testing::ElementsAre;

/// Two level scenes, each with a front, a holder, routing to the other level and a LevlEvent.
struct TwoLevels : test::ServiceHost {
    // The builder runs again on each load, so each visit gets fresh objects while the counters in
    // the store carry over. The levels name each other as NextLevel, so finishing one leads to the
    // other.
    TwoLevels() {
        world.setSceneList({"Level1", "Level2"}, [](World& w, int index, std::string&) {
            w.createObject("Analytics").add<AnalyticsEventsHandler>();
            // EndLevel goes to the additional scene once CounterAdditionalScene reaches this
            // value. The few levels started here never come near 100, so NextLevel is taken.
            w.createObject("Stats").add<StatisticsEventSystem>()->InvokeAdditionalScene = 100;
            w.createObject("Routing").add<ScenesManager>()->NextLevel = index == 0 ? "Level2" : "Level1";
            w.createObject("Level").add<LevlEvent>()->NameLevel = index == 0 ? "First" : "Second";
            return true;
        });
    }
    // Looked up on each call because a load builds a new level; a reference kept across load()
    // would name the old scene's object.
    LevlEvent& level() { return *world.findByPath("Level")->get<LevlEvent>(); }
    void load(std::string_view name) {
        world.loadScene(name);
        world.frame(0.02f); // the load happens at the end of this frame
        world.frame(0.02f); // first frame of the new scene: the start report
    }
};

TEST(LevlEvent, LevelIsCountedOncePerSceneAttemptsOnEveryStart) {
    TwoLevels host;
    std::string error;
    ASSERT_TRUE(host.world.loadSceneNow(0, error));
    host.world.frame(0.02f);
    const PrefsStore& prefs = host.world.prefs();
    EXPECT_TRUE(host.level().GoLevel);
    EXPECT_EQ(prefs.getString("CurretIndexScene"), "Level1");
    EXPECT_EQ(prefs.getInt("AddLevelCount"), 1);
    EXPECT_EQ(prefs.getInt("LevelTry"), 1);

    host.load("Level1"); // restart by reload: one more attempt, no new level
    EXPECT_EQ(prefs.getInt("AddLevelCount"), 1);
    EXPECT_EQ(prefs.getInt("LevelTry"), 2);

    host.load("Level2");
    host.load("Level1"); // a different scene in between makes this a new level again
    // The first start, Level2 and the return to Level1 count as levels, the reload does not: 1 + 0
    // + 1 + 1 = 3, against four attempts.
    EXPECT_EQ(prefs.getInt("AddLevelCount"), 3);
    EXPECT_EQ(prefs.getInt("LevelTry"), 4);
    // Both counters advance before the line is written: the first report already shows 1 and 1.
    EXPECT_THAT(host.entries("info: LevelCount:"),
                ElementsAre("info: LevelCount:1 NameLevel: First levelTry: 1 LevelLoop: 0",
                            "info: LevelCount:1 NameLevel: First levelTry: 2 LevelLoop: 0",
                            "info: LevelCount:2 NameLevel: Second levelTry: 3 LevelLoop: 0",
                            "info: LevelCount:3 NameLevel: First levelTry: 4 LevelLoop: 0"));
}

TEST(LevlEvent, PlayTimeRoundsHalvesToEven) {
    // The halves are exact in binary, so they are true ties: 1.5 and 2.5 both give 2, while 12.51
    // is past the tie and gives 13.
    const std::pair<float, int> cases[] = {{0.0f, 0},   {0.5f, 0},    {1.5f, 2},   {2.5f, 2},  {3.5f, 4},
                                           {12.5f, 12}, {12.51f, 13}, {94.6f, 95}, {-2.5f, -2}};
    for (const auto& [seconds, expected] : cases)
        EXPECT_EQ(LevlEvent::roundPlayTime(seconds), expected) << seconds;
    // The host's rounding mode does not leak in.
    std::fesetround(FE_UPWARD);
    EXPECT_EQ(LevlEvent::roundPlayTime(2.5f), 2);
    // The rounding mode outlives the test, so it has to be put back. EXPECT_EQ does not return on
    // failure, so this line is reached either way.
    std::fesetround(FE_TONEAREST);
}

TEST(LevlEvent, RestartThenEndReportTheOneRunningTimerAndTheAdvancedAttempt) {
    TwoLevels host;
    std::string error;
    ASSERT_TRUE(host.world.loadSceneNow(0, error));
    host.frames(1, 0.5f);  // start report; adds no time
    host.frames(25, 0.5f); // 12.5 s of play
    host.journal.clear();
    // The report goes out with the current attempt, 1, and only then does the attempt advance to
    // the 2 that EndLevel reports. The timer is not reset: 12.5 s rounds to 12 here, and 5 x 0.5 s
    // more make 15.
    host.level().RestartLevel();
    host.frames(5, 0.5f); // 15.0 s
    host.level().EndLevel();
    // level_number carries LevelCount and level_count carries levelTry, so the restart moves
    // level_count alone of the two.
    EXPECT_THAT(
        host.entries("analytics"),
        ElementsAre("analytics level_finish {\"level_number\":1,\"level_name\":\"First\",\"level_count\":1,"
                    "\"level_loop\":0,\"result\":\"Restart\",\"time\":12}",
                    "analytics level_finish {\"level_number\":1,\"level_name\":\"First\",\"level_count\":2,"
                    "\"level_loop\":0,\"result\":\"Win\",\"time\":15}"));
    EXPECT_THAT(host.entries("social"), ElementsAre("social Lose Level {\"Lose\":\"1\"}",
                                                    "social Level Complite {\"EndLvl\":\"2\"}"));
    // EndLevel only requests the load; it happens at the end of this frame.
    host.frames(1);
    EXPECT_EQ(host.world.activeSceneName(), "Level2");
}

TEST(LevlEvent, WaitsForALiveHolderBeforeStartingAndTiming) {
    test::ServiceHost host;
    auto* level = host.world.createObject("Level").add<LevlEvent>();
    host.frames(3, 0.5f);
    EXPECT_FALSE(level->GoLevel);
    level->RestartLevel(); // without a holder: nothing
    level->AddLevelLoop();
    EXPECT_TRUE(host.entries("info:").empty());
    host.world.createObject("Stats").add<StatisticsEventSystem>();
    host.frames(1, 0.5f);
    EXPECT_TRUE(level->GoLevel);
    // Neither the three frames of waiting nor the start frame add time; the two frames below do, 2
    // x 0.5 s = 1.0.
    EXPECT_EQ(level->timerLevel, 0.0f);
    host.frames(2, 0.5f);
    EXPECT_EQ(level->timerLevel, 1.0f);
    // The AddLevelLoop call made before the holder existed was dropped, not kept for later.
    EXPECT_EQ(host.world.prefs().getInt("AddLevelLoop"), 0);
}

TEST(LevlEvent, HiddenGameStopsTheLevelTimerAndThePacingTimer) {
    test::ServiceHost host;
    host.world.createObject("Analytics").add<AnalyticsEventsHandler>();
    host.world.createObject("Stats").add<StatisticsEventSystem>();
    auto* level = host.world.createObject("Level").add<LevlEvent>();
    SceneObject& timerObject = host.world.createObject("PacingTimer");
    timerObject.setTag("Timer");
    timerObject.add<MyTimer>();

    host.frames(5, 0.5f); // level: 4 x 0.5 s after its start frame; pacing timer: 5 x 0.5 s
    host.social.hideGame();
    EXPECT_EQ(host.world.timeScale(), 0.0f);
    // With a time scale of 0 these 20 frames bring no play time to either timer.
    host.frames(20, 0.5f);
    EXPECT_EQ(level->timerLevel, 2.0f);
    EXPECT_EQ(MyTimer::Timer, 2.5f);

    host.social.showGame();
    host.frames(2, 0.5f);
    EXPECT_EQ(level->timerLevel, 3.0f);
    EXPECT_EQ(level->timeLev, 3);
    EXPECT_EQ(MyTimer::Timer, 3.5f);

    host.world.setTimeScale(0.5f);
    host.social.hideGame();
    host.social.showGame();
    EXPECT_EQ(host.world.timeScale(), 1.0f) << "showing the game always restores 1";
}

TEST(LevlEvent, SetAdditionalSceneNeedsOnlyAHolderCreatedInThisRun) {
    test::ServiceHost host;
    auto* level = host.world.createObject("Level").add<LevlEvent>();
    level->SetAdditionalScene(false);
    // With no holder created so far, the call logs an error and leaves the switch on.
    EXPECT_TRUE(StatisticsEventSystem::AdditionalScene);
    EXPECT_EQ(host.entries("error:").size(), 1u);
    SceneObject& stats = host.world.createObject("Stats");
    stats.add<StatisticsEventSystem>();
    host.world.destroy(stats);
    // The frame lets the destruction complete. AdditionalScene is static, so the switch can still
    // change once the holder is gone.
    host.frames(1);
    level->SetAdditionalScene(false);
    EXPECT_FALSE(StatisticsEventSystem::AdditionalScene);
}

} // namespace
} // namespace casework
