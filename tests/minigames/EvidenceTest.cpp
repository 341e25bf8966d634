// The evidence pick: the item under the lifted finger.
#include "casework/minigames/Evidence.h"

#include "MinigameFixture.h"
#include "casework/engine/camera/Camera.h"
#include "casework/engine/camera/Collider.h"
#include "casework/progress/Item.h"
#include "casework/scenario/InputManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace casework {
namespace {

using ::testing::ElementsAre;

class EvidenceTest : public ::testing::Test {
protected:
    void SetUp() override { test::journal().clear(); }
    World world{WorldSettings{.screenSize = {1000, 1000}}};
    InputManager* input = world.createObject("Input").add<InputManager>();
    Evidence* game = nullptr;

    /// A box at x (pixels 500 +- ...) 5 units in front of a camera at the origin looking along +z.
    SceneObject& box(const std::string& name, float x) {
        SceneObject& o = world.createObject(name);
        o.setPosition({x, 0, 5});
        o.add<BoxCollider>();
        return o;
    }
    Item& item(SceneObject& on, const std::string& id) {
        Item* i = on.add<Item>();
        i->id = id;
        i->OnCorrect = test::pokes(test::recorderNamed(world, on.name() + "Right"));
        i->OnWrong = test::pokes(test::recorderNamed(world, on.name() + "Wrong"));
        return *i;
    }
    void start() {
        SceneObject& cam = world.createObject("Camera");
        cam.add<Camera>()->aspectOverride = 1.0f;
        SceneObject& host = world.createObject("Game");
        host.setActive(false);
        game = host.add<Evidence>();
        game->NeededID = "knife";
        game->InputManager = Ref<InputManager>(input);
        game->Camera = Ref<Camera>(cam.get<Camera>());
        game->OnEndEvent.subscribe<&test::Recorder::Poke>(&test::recorderNamed(world, "End"));
        host.setActive(true);
        world.frame(0.02f);
        test::journal().clear();
    }
    void touch(TouchPhase phase, glm::vec2 px) {
        const Touch t{0, phase, px};
        world.touches().setTouches({&t, 1});
        world.frame(0.02f);
    }
    /// Pixel x of the middle of a box at world x = `x` (5 units ahead, 60 degree view, 1000 pixels).
    static float pixelOf(float x) { return 500.0f + 500.0f * x / (5.0f * 0.57735f); }
};

TEST_F(EvidenceTest, OnlyWhereTheTouchEndsCountsAndAnyItemEndsTheStep) {
    item(box("Knife", -1.5f), "knife");
    item(box("Cup", 1.5f), "cup");
    start();
    // A drag from the knife to the cup picks the cup: its OnWrong, then the end.
    touch(TouchPhase::Began, {pixelOf(-1.5f), 500});
    touch(TouchPhase::Moved, {pixelOf(1.5f), 500});
    EXPECT_TRUE(test::poked().empty());
    touch(TouchPhase::Ended, {pixelOf(1.5f), 500});
    EXPECT_THAT(test::poked(), ElementsAre("CupWrong.Poke", "End.Poke"));
    // Still listening: the right item afterwards ends it again.
    test::journal().clear();
    touch(TouchPhase::Ended, {pixelOf(-1.5f), 500});
    EXPECT_THAT(test::poked(), ElementsAre("KnifeRight.Poke", "End.Poke"));
}

TEST_F(EvidenceTest, ReleaseOverNothingOrOverAnObjectWhoseItemIsOnItsParentDoesNothing) {
    SceneObject& holder = world.createObject("Holder");
    item(holder, "knife");
    SceneObject& blade = box("Blade", 0.0f);
    blade.setParent(&holder, true);
    start();
    touch(TouchPhase::Ended, {500, 500}); // hits the blade, whose Item is on its parent
    touch(TouchPhase::Ended, {5, 995});   // hits nothing
    EXPECT_TRUE(test::poked().empty());
}

TEST_F(EvidenceTest, EveryItemWithTheNeededIdIsARightChoice) {
    item(box("KnifeA", -1.5f), "knife");
    item(box("KnifeB", 1.5f), "knife");
    start();
    touch(TouchPhase::Ended, {pixelOf(-1.5f), 500});
    touch(TouchPhase::Ended, {pixelOf(1.5f), 500});
    EXPECT_THAT(test::poked(), ElementsAre("KnifeARight.Poke", "End.Poke", "KnifeBRight.Poke", "End.Poke"));
}

} // namespace
} // namespace casework
