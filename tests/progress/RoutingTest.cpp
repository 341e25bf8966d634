// The saved scene, the boot scene's resume, the routing targets and the ad pacing timer.
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/World.h"
#include "casework/engine/store/PrefsStore.h"
#include "casework/progress/SaveScene.h"
#include "casework/progress/SceneSaveLoader.h"
#include "casework/progress/ScenesManager.h"
#include "casework/services/MyTimer.h"
#include "support/Recorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace casework {
namespace {

using ::testing::StartsWith;

/// Boot (with the loader) and four levels, each with a SaveScene.
struct Game {
    World world;
    test::LogCapture log{world.log()};
    Game() {
        world.setSceneList({"Boot", "L1", "L2", "L3", "L4"}, [](World& w, int index, std::string&) {
            if (index == 0)
                w.createObject("Loader").add<SceneSaveLoader>();
            else
                w.createObject("Save").add<SaveScene>();
            return true;
        });
    }
    void boot() {
        std::string error;
        EXPECT_TRUE(world.loadSceneNow(0, error)) << error;
        world.frame(0.02f); // the loader's first frame requests the load
        world.frame(0.02f); // the level's SaveScene runs
    }
};

TEST(SceneSaveLoader, ResumesAtTheStoredBuildIndex) {
    struct Case {
        std::optional<int> stored;
        const char* opened;
        int storedAfter;
    };
    const Case cases[] = {
        {std::nullopt, "L1", 1}, // fresh install
        {0, "L1", 1},            // a SaveScene in the boot scene
        {4, "L4", 4},
    };
    for (const Case& c : cases) {
        Game game;
        if (c.stored) game.world.prefs().setInt("saveScene", *c.stored);
        game.boot();
        EXPECT_EQ(game.world.activeSceneName(), c.opened);
        EXPECT_EQ(game.world.prefs().getInt("saveScene"), c.storedAfter);
        EXPECT_TRUE(game.log.lines.empty());
    }
}

TEST(SceneSaveLoader, StoredIndexOfNoSceneLeavesTheGameInTheBootScene) {
    Game game;
    game.world.prefs().setInt("saveScene", 9);
    game.boot();
    EXPECT_EQ(game.world.activeSceneName(), "Boot");
    ASSERT_EQ(game.log.lines.size(), 1u);
    EXPECT_THAT(game.log.lines[0], StartsWith("error: Scene with build index 9 cannot be loaded"));
}

TEST(ScenesManager, TargetsAreThoseOfTheLastManagerThatStarted) {
    World world;
    test::LogCapture log(world.log());
    world.setSceneList({"A", "B", "C"}, [](World& w, int index, std::string&) {
        auto* manager = w.createObject("Routing").add<ScenesManager>();
        manager->NextLevel = index == 0 ? "B" : "Nowhere";
        manager->AdditionalSceneId = "C";
        return true;
    });
    ScenesManager::GoLevel(); // before any manager ran: an error, no load
    std::string error;
    ASSERT_TRUE(world.loadSceneNow(0, error));
    ScenesManager::GoLevel(); // A's manager has not run its first frame yet
    world.frame(0.02f);
    EXPECT_EQ(world.activeSceneName(), "A");
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_THAT(log.lines[0], StartsWith("error: No next level to load"));
    EXPECT_THAT(log.lines[1], StartsWith("error: No next level to load"));

    ScenesManager::GoLevel();
    world.frame(0.02f);
    EXPECT_EQ(world.activeSceneName(), "B");
    world.frame(0.02f);
    ScenesManager::GoLevel(); // a name that no scene has: the game stays
    world.frame(0.02f);
    EXPECT_EQ(world.activeSceneName(), "B");
    EXPECT_THAT(log.lines.back(), StartsWith("error: Scene \"Nowhere\" cannot be loaded"));
    ScenesManager::GoAdditionalScene();
    world.frame(0.02f);
    EXPECT_EQ(world.activeSceneName(), "C");
}

TEST(MyTimer, ReadyFromExactlyThirtySecondsAndTickStopsThen) {
    World world;
    SceneObject& o = world.createObject("Pacing");
    o.setTag("Timer");
    auto* timer = o.add<MyTimer>();
    for (int i = 0; i < 59; ++i)
        world.frame(0.5f);
    EXPECT_EQ(MyTimer::Timer, 29.5f);
    EXPECT_FALSE(MyTimer::Finished);
    world.frame(0.5f);
    EXPECT_EQ(MyTimer::Timer, 30.0f);
    EXPECT_TRUE(MyTimer::Finished);
    timer->Tick(3.0f);
    world.frame(0.5f);
    EXPECT_EQ(MyTimer::Timer, 30.0f);

    MyTimer::Reset();
    EXPECT_TRUE(MyTimer::Finished) << "recomputed only by the next frame step";
    world.frame(0.5f); // still ready at its start: adds nothing, then recomputes
    EXPECT_FALSE(MyTimer::Finished);
    EXPECT_EQ(MyTimer::Timer, 0.0f);
    timer->Tick(2.0f);
    EXPECT_EQ(MyTimer::Timer, 2.0f);
}

TEST(MyTimer, CarriedTimerSurvivesLoadsAndTheNewSceneCopyRemovesItself) {
    World world;
    world.setSceneList({"A", "B"}, [](World& w, int, std::string&) {
        SceneObject& o = w.createObject("Pacing");
        o.setTag("Timer");
        o.add<MyTimer>();
        return true;
    });
    std::string error;
    ASSERT_TRUE(world.loadSceneNow(0, error));
    for (int i = 0; i < 10; ++i)
        world.frame(0.5f);
    EXPECT_EQ(MyTimer::Timer, 5.0f);
    world.loadScene("B");
    world.frame(0.5f);
    for (int i = 0; i < 4; ++i)
        world.frame(0.5f);
    EXPECT_EQ(world.findWithTag("Timer").size(), 1u);
    // One timer counted through the load (no time lost, none counted twice).
    EXPECT_EQ(MyTimer::Timer, 7.5f);
}

} // namespace
} // namespace casework
