// Walking a character along authored paths: arrival order, motion kinds, the end and re-entrant callbacks.
#include "casework/staging/MoveManager.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/World.h"
#include "casework/engine/math/MathUtil.h"
#include "casework/engine/media/Animator.h"
#include "casework/scenario/AnimatorControl.h"
#include "staging/StagingFixture.h"
#include "support/Recorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

namespace casework {
namespace {

using test::bindCall;
using test::StagingProbe;
using ::testing::ElementsAre;
using Kind = MoveManager::Point::TypeMove;

// Walks a hero along authored paths, one 0.02 s fixed step at a time, and checks the order of
// arrival callbacks, the final snap and what happens when a callback changes the path. A test
// builds waypoints, groups them under an id with addPath, selects a path with SetPath and then
// steps the world. Arrivals and the end go into one list, probe.notes, so their order shows. The
// default speed of 50 units per second gives 1 unit per step, which makes positions predictable.
class MoveManagerTest : public ::testing::Test {
protected:
    World world{WorldSettings{.fixedDeltaTime = 0.02f}};
    SceneObject& hero = world.createObject("Hero");
    MoveManager& mover = *hero.add<MoveManager>();
    StagingProbe& probe = *world.createObject("Probe").add<StagingProbe>();

    void SetUp() override { mover.OnEndEvent.subscribe<&StagingProbe::Ended>(&probe); }

    /// A waypoint node at `position` (rotation optional) whose arrival notes `name`.
    MoveManager::Point waypoint(const std::string& name, glm::vec3 position, Kind kind = Kind::PositionOnly,
                                float speedMove = 50.0f, glm::quat rotation = glm::quat(1, 0, 0, 0)) {
        SceneObject& node = world.createObject(name);
        node.setPosition(position);
        node.setRotation(rotation);
        MoveManager::Point p;
        p.Type = kind;
        p.SpeedMove = speedMove;
        p.Transform = Ref<SceneObject>(&node);
        // Tests may bind further calls to the same list, such as Stop or SetPath; this note is
        // still made.
        bindCall(p.OnEndMovePoint, probe, "Mark", name);
        return p;
    }
    void addPath(const std::string& id, std::vector<MoveManager::Point> points) {
        // CurretPath points at an element of Paths, so paths are added before SetPath selects one.
        mover.Paths.push_back({id, std::move(points)});
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i)
            world.frame(0.02f);
    }
};

TEST_F(MoveManagerTest, IntermediateWaypointFiresTheStepAfterLandingAndLastOneEndsInTheLandingStep) {
    // One unit per step: each waypoint is reached exactly in one step.
    addPath("walk", {waypoint("a", {1, 0, 0}), waypoint("b", {2, 0, 0}), waypoint("c", {3, 0, 0})});
    mover.SetPath("walk");
    std::vector<std::string> seen;
    // Each entry holds x, the index and the latest note after one step. The hero lands on a at x =
    // 1 with the index still 0; the next step fires "a" and advances the index without moving the
    // hero. The last waypoint differs: landing on c, firing it and ending share the fifth step, so
    // "end" is already the latest note there.
    for (int i = 0; i < 6; ++i) {
        step();
        seen.push_back(std::to_string(hero.position().x) + " i" + std::to_string(mover.IndexPoint) + " " +
                       (probe.notes.empty() ? "" : probe.notes.back()));
    }
    EXPECT_THAT(seen, ElementsAre("1.000000 i0 ", "1.000000 i1 a", "2.000000 i1 a", "2.000000 i2 b",
                                  "3.000000 i2 end", "3.000000 i2 end"));
    EXPECT_THAT(probe.notes, ElementsAre("a", "b", "c", "end"));
    EXPECT_TRUE(mover.EndMove);
}

TEST_F(MoveManagerTest, StandingOnWaypointsFiresThemInConsecutiveStepsWithoutMoving) {
    // The hero stands on the first waypoint, and the second is at the same place.
    addPath("walk", {waypoint("a", {0, 0, 0}), waypoint("b", {0, 0, 0}), waypoint("c", {0, 0, 5})});
    mover.SetPath("walk");
    // The hero is already at a, so the first step fires it. One waypoint is handled per step, and
    // walking starts in the third.
    step();
    EXPECT_THAT(probe.notes, ElementsAre("a"));
    EXPECT_EQ(mover.IndexPoint, 1);
    step();
    EXPECT_THAT(probe.notes, ElementsAre("a", "b"));
    EXPECT_EQ(hero.position(), glm::vec3(0.0f));
    step();
    EXPECT_GT(hero.position().z, 0.0f);
}

TEST_F(MoveManagerTest, SinglePointPathStartingOnItsPointEndsInTheFirstStepAndOnlyOncePerSetPath) {
    const glm::quat turned = math::angleAxis(90.0f, {0, 1, 0});
    addPath("here", {waypoint("a", {0, 0, 0}, Kind::PositionOnly, 1.0f, turned)});
    mover.SetPath("here");
    step();
    EXPECT_THAT(probe.notes, ElementsAre("a", "end"));
    EXPECT_TRUE(math::rotationsEqual(hero.rotation(), turned)); // snapped to the waypoint's rotation
    // A finished path does not repeat its callbacks until SetPath is called again, and the same id
    // will do.
    step(10);
    EXPECT_THAT(probe.notes, ElementsAre("a", "end"));
    mover.SetPath("here");
    step();
    EXPECT_THAT(probe.notes, ElementsAre("a", "end", "a", "end"));
}

TEST_F(MoveManagerTest, EachMotionKindTurnsAndWalksItsOwnWay) {
    const glm::quat facingRight = math::lookRotation({1, 0, 0});
    struct Case {
        Kind kind;
        bool movesInFirstStep;
        bool turnsInFirstStep;
    };
    // The first step tells the kinds apart: Move turns on the spot before it walks, Simulate does
    // both together, and PositionOnly walks without turning.
    for (const Case c : {Case{Kind::Move, false, true}, Case{Kind::Simulate, true, true},
                         Case{Kind::PositionOnly, true, false}}) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        hero.setPosition({0, 0, 0});
        hero.setRotation(glm::quat(1, 0, 0, 0)); // facing +z; the waypoint lies along +x
        // The path of the previous case goes away here, so SetPath must select a new one before
        // the next step.
        mover.Paths.clear();
        MoveManager::Point p = waypoint("far", {10, 0, 0}, c.kind, 1.0f, facingRight);
        p.SpeedRotation = 450.0f; // 9 degrees per step: ten steps to face the waypoint
        addPath("walk", {p});
        mover.SetPath("walk");
        step();
        EXPECT_EQ(hero.position().x > 0.0f, c.movesInFirstStep);
        EXPECT_EQ(!math::rotationsEqual(hero.rotation(), glm::quat(1, 0, 0, 0)), c.turnsInFirstStep);
        if (c.kind == Kind::Move) {
            int steps = 1;
            // Position is checked before each further step, so the hero may not walk while it
            // still has to turn. The step that completes the turn also takes the first stride, as
            // the check after the loop shows.
            for (; !math::rotationsEqual(hero.rotation(), facingRight) && steps < 20; ++steps) {
                ASSERT_EQ(hero.position().x, 0.0f); // not a step while turning
                step();
            }
            EXPECT_GE(steps, 10);
            EXPECT_GT(hero.position().x, 0.0f); // facing it now: walks
        }
        // At 1 unit per second a step covers 0.02, so 10 units take about 500 steps and 600 leaves
        // room.
        for (int i = 0; i < 600 && !mover.EndMove; ++i)
            step();
        // Every kind ends on the waypoint's own rotation.
        EXPECT_EQ(hero.position(), glm::vec3(10, 0, 0));
        EXPECT_TRUE(math::rotationsEqual(hero.rotation(), facingRight));
        EXPECT_TRUE(mover.EndMove);
    }
}

TEST_F(MoveManagerTest, PositionOnlyKeepsTheRotationUntilTheFinalSnap) {
    const glm::quat start = math::angleAxis(30.0f, {0, 1, 0});
    hero.setRotation(start);
    addPath("walk", {waypoint("a", {0, 0, 1}, Kind::PositionOnly, 1.0f, math::angleAxis(-60.0f, {0, 1, 0})),
                     waypoint("b", {0, 0, 2}, Kind::PositionOnly, 1.0f, math::angleAxis(90.0f, {0, 1, 0}))});
    mover.SetPath("walk");
    // Stops just short of b at 0.02 units per step. Exact equality therefore has to hold for the
    // whole walk, including the pass over a, whose -60 degree rotation must not be taken up.
    for (int i = 0; i < 200 && (mover.IndexPoint == 0 || hero.position().z < 1.98f); ++i) {
        step();
        ASSERT_EQ(hero.rotation(), start);
    }
    step(3);
    EXPECT_TRUE(mover.EndMove);
    EXPECT_TRUE(math::rotationsEqual(hero.rotation(), math::angleAxis(90.0f, {0, 1, 0})));
}

TEST_F(MoveManagerTest, AfterTheEndTheCharacterIsHeldOnTheLastWaypoint) {
    addPath("walk", {waypoint("a", {1, 0, 0})});
    mover.SetPath("walk");
    step(2);
    // Half a unit is within one step's reach, so the hero is soon back, and neither "a" nor "end"
    // is repeated.
    hero.setPosition({1, 0, 0.5f}); // pushed away by something else
    step(2);
    EXPECT_EQ(hero.position(), glm::vec3(1, 0, 0));
    EXPECT_THAT(probe.notes, ElementsAre("a", "end"));
}

TEST_F(MoveManagerTest, StopFromTheLastCallbacksSkipsTheSnapButStillEnds) {
    const glm::quat turned = math::angleAxis(90.0f, {0, 1, 0});
    MoveManager::Point last = waypoint("a", {1, 0, 0}, Kind::PositionOnly, 50.0f, turned);
    // The end still follows because the last waypoint was reached, but Stop leaves no current
    // path, so there is no waypoint whose rotation the snap could use.
    bindCall(last.OnEndMovePoint, mover, "Stop");
    addPath("walk", {last});
    mover.SetPath("walk");
    step();
    EXPECT_THAT(probe.notes, ElementsAre("a", "end"));
    EXPECT_EQ(mover.CurretPath, nullptr);
    EXPECT_TRUE(mover.EndMove);
    EXPECT_EQ(hero.rotation(), glm::quat(1, 0, 0, 0)); // no snap to the waypoint's rotation
    step(3);
    EXPECT_EQ(hero.position(), glm::vec3(1, 0, 0)); // idle: stays where it is
}

TEST_F(MoveManagerTest, SetPathFromTheLastCallbacksSnapsToTheNewFirstWaypointAndLeavesItsEndUnhandled) {
    MoveManager::Point last = waypoint("a", {1, 0, 0});
    // Reaching a selects "back" before the final snap, so the snap uses b0 and puts the hero at x
    // = 5 in the same step. EndMove is then set for the old walk and stays set while the new path
    // is walked, so arriving at b1 adds neither its own note nor "end".
    bindCall(last.OnEndMovePoint, mover, "SetPath", std::string("back"));
    addPath("walk", {last});
    addPath("back", {waypoint("b0", {5, 0, 0}), waypoint("b1", {6, 0, 0})});
    mover.SetPath("walk");
    step();
    EXPECT_EQ(hero.position(), glm::vec3(5, 0, 0)); // snapped to the new path's first waypoint
    EXPECT_TRUE(mover.EndMove);
    step(10); // the new path is walked, but its end is not handled
    EXPECT_EQ(hero.position(), glm::vec3(6, 0, 0));
    EXPECT_THAT(probe.notes, ElementsAre("a", "end", "b0"));
    mover.SetPath("back"); // a later SetPath behaves normally
    step(10);
    EXPECT_THAT(probe.notes, ElementsAre("a", "end", "b0", "b0", "b1", "end"));
}

TEST_F(MoveManagerTest, SetPathFromAnEndHandlerDoesNotSnapAndStillEndsTheOldWalk) {
    addPath("walk", {waypoint("a", {1, 0, 0})});
    addPath("back", {waypoint("b0", {5, 0, 0})});
    struct Switch {
        MoveManager* m;
        void Go() { m->SetPath("back"); }
    } sw{&mover};
    // The end event comes after the snap, unlike the waypoint's own callback, so the hero stays at
    // x = 1 and walks to b0 from there. EndMove is still true, so that arrival is not reported.
    mover.OnEndEvent.subscribe<&Switch::Go>(&sw);
    mover.SetPath("walk");
    step();
    EXPECT_EQ(hero.position(), glm::vec3(1, 0, 0)); // no snap to the new path
    EXPECT_TRUE(mover.EndMove);
    EXPECT_EQ(mover.CurretPath->id, "back");
    step(10);
    EXPECT_EQ(hero.position(), glm::vec3(5, 0, 0));
    EXPECT_THAT(probe.notes, ElementsAre("a", "end"));
}

TEST_F(MoveManagerTest, SetPathPicksTheLastPathWithTheIdAndIgnoresUnknownIds) {
    addPath("walk", {waypoint("first", {0, 0, 9})});
    addPath("walk", {waypoint("second", {9, 0, 0})});
    mover.SetPath("walk");
    step();
    // Neither this id nor the next one matches, so the walk to the second path's waypoint goes on
    // undisturbed.
    mover.SetPath("nowhere");
    mover.SetPath("Walk"); // ids are case-sensitive
    step(20);
    EXPECT_EQ(mover.CurretPath, &mover.Paths[1]);
    EXPECT_EQ(hero.position(), glm::vec3(9, 0, 0));
}

TEST_F(MoveManagerTest, SetPathFromAnIntermediateWaypointStillAdvancesButNeverPastTheNewPathsEnd) {
    struct Case {
        const char* next;
        std::vector<std::string> notes;
        glm::vec3 at;
    };
    // The callback selects the new path at index 0, and the step then advances the index as after
    // other intermediate waypoints. "long" therefore skips x and goes to y, and "walk" goes on to
    // b instead of firing a again, while "short" has no second point to advance to.
    const Case cases[] = {
        {"short", {"a", "s", "end"}, {0, 0, 1}}, // one point: the index stays on it
        {"long", {"a", "y", "end"}, {0, 0, 3}},  // walked from its second waypoint
        {"walk", {"a", "b", "end"}, {2, 0, 0}},  // the same path again: goes on, no endless repeat
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.next);
        probe.notes.clear();
        mover.Paths.clear();
        hero.setPosition({0, 0, 0});
        MoveManager::Point a = waypoint("a", {1, 0, 0});
        bindCall(a.OnEndMovePoint, mover, "SetPath", std::string(c.next));
        addPath("walk", {a, waypoint("b", {2, 0, 0})});
        addPath("short", {waypoint("s", {0, 0, 1})});
        addPath("long", {waypoint("x", {0, 0, 2}), waypoint("y", {0, 0, 3})});
        mover.SetPath("walk");
        step(40);
        EXPECT_EQ(probe.notes, c.notes);
        EXPECT_EQ(hero.position(), c.at);
    }
}

TEST_F(MoveManagerTest, ACharacterWithAParentArrivesExactly) {
    SceneObject& holder = world.createObject("Holder");
    // Fractions like these are not exact in binary, so converting between world and local
    // coordinates can leave a rounding error. Arrival must still be recognised, or the hero would
    // hang at a waypoint.
    holder.setLocalPosition({0.3f, 1.7f, -2.9f});
    hero.setParent(&holder, true);
    addPath("walk", {waypoint("a", {1.1f, 0.0f, 5.3f}), waypoint("b", {-2.2f, 0.4f, 7.9f})});
    mover.SetPath("walk");
    step(60);
    EXPECT_THAT(probe.notes, ElementsAre("a", "b", "end"));
}

TEST_F(MoveManagerTest, MissingWaypointNodeIsReportedOnceAndNothingMoves) {
    test::LogCapture capture(world.log());
    MoveManager::Point p = waypoint("a", {1, 0, 0});
    p.Transform = nullptr;
    addPath("walk", {p});
    addPath("empty", {});
    // An empty path moves nothing and reports nothing; the one error below comes from "walk".
    mover.SetPath("empty");
    step(2);
    mover.SetPath("walk");
    step(3);
    EXPECT_THAT(capture.lines,
                ElementsAre("error: MoveManager on \"Hero\": path \"walk\" Points[0].Transform is missing"));
    EXPECT_EQ(hero.position(), glm::vec3(0.0f));
}

TEST_F(MoveManagerTest, SexyPosDrawsABlendFromTheTableOncePerMatchingPath) {
    auto& animator = *hero.add<Animator>();
    auto& control = *hero.add<AnimatorControl>();
    control.Animator = Ref<Animator>(&animator);
    addPath("pose", {waypoint("a", {0, 0, 0})});
    step(); // looks the control up before the first frame
    mover.SexyPos("other");
    EXPECT_FALSE(animator.getBool("sexy"));
    std::set<float> drawn;
    // Each call draws one of four values. With even draws, the chance that 40 calls miss one of
    // them is about 4 * 0.75^40, or 0.00004.
    for (int i = 0; i < 40; ++i) {
        mover.SexyPos("pose");
        drawn.insert(animator.getFloat("Blend"));
    }
    EXPECT_TRUE(animator.getBool("sexy"));
    EXPECT_EQ(drawn, (std::set<float>{0.01f, 0.33f, 0.66f, 0.99f}));
    EXPECT_EQ(mover.CurretPath, nullptr); // selects no path
}

TEST_F(MoveManagerTest, SexyPosWithoutAnimatorControlReportsOnce) {
    test::LogCapture capture(world.log());
    addPath("pose", {waypoint("a", {0, 0, 0})});
    // The control is looked up during this step; as the hero has none, the two calls below share
    // one report.
    step();
    mover.SexyPos("pose");
    mover.SexyPos("pose");
    EXPECT_THAT(
        capture.lines,
        ElementsAre("error: MoveManager on \"Hero\": anim (AnimatorControl on the same object) is missing"));
}

} // namespace
} // namespace casework
