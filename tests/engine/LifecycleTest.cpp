// The lifecycle order of scripts, written down in SceneScript.h and World.h.
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/World.h"
#include "support/Recorder.h"

#include <algorithm>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace casework {
namespace {

using test::journal;
using test::Recorder;
using ::testing::ElementsAre;

// The world is a member, so every test gets a new one. A journal entry is the recorder's object
// name, a dot and the callback, which is why the tests compare whole journals by name and order.
class LifecycleTest : public ::testing::Test {
protected:
    // The journal is shared by all recorders rather than owned by the world; entries left from an
    // earlier test would break the exact matches below.
    void SetUp() override { journal().clear(); }
    // The step equals the 0.02 s the tests pass to frame(), so each such call runs one fixed step
    // and one frame walk.
    World world{WorldSettings{.fixedDeltaTime = 0.02f}};
    Recorder& addRecorder(const char* name, SceneObject* parent = nullptr) {
        return *world.createObject(name, parent).add<Recorder>();
    }
};

TEST_F(LifecycleTest, AddedScriptIsCreatedEnabledThenStartedBeforeFirstStepAndFrame) {
    addRecorder("A");
    EXPECT_THAT(journal(), ElementsAre("A.onCreate", "A.onEnable"));
    // Creation and enabling have already happened inside add(); clearing here leaves only what the
    // frame itself causes.
    journal().clear();
    world.frame(0.02f);
    EXPECT_THAT(journal(), ElementsAre("A.onStart", "A.onFixedStep", "A.onFrame"));
}

TEST_F(LifecycleTest, DeactivatingParentDisablesChildrenAndReactivatingEnablesWithoutSecondCreateOrStart) {
    SceneObject& parent = world.createObject("P");
    addRecorder("C", &parent);
    world.frame(0.02f);
    journal().clear();
    parent.setActive(false);
    // This frame runs while the parent is inactive and must add nothing: the journal below has no
    // entry between C.onDisable and C.onEnable.
    world.frame(0.02f);
    parent.setActive(true);
    world.frame(0.02f);
    EXPECT_THAT(journal(), ElementsAre("C.onDisable", "C.onEnable", "C.onFixedStep", "C.onFrame"));
}

TEST_F(LifecycleTest, InactiveObjectCreatesItsScriptOnlyWhenFirstActivated) {
    SceneObject& o = world.createObject("A");
    o.setActive(false);
    o.add<Recorder>();
    EXPECT_TRUE(journal().empty());
    o.setActive(true);
    EXPECT_THAT(journal(), ElementsAre("A.onCreate", "A.onEnable"));
}

TEST_F(LifecycleTest, DisabledScriptIsCreatedButNotEnabled) {
    SceneObject& o = world.createObject("A");
    o.setActive(false);
    auto* r = o.add<Recorder>();
    // Switched off before the object was ever active, so activation below has to create the script
    // yet hold back onEnable and onStart.
    r->setEnabled(false);
    o.setActive(true);
    world.frame(0.02f);
    EXPECT_THAT(journal(), ElementsAre("A.onCreate"));
    r->setEnabled(true);
    world.frame(0.02f);
    EXPECT_THAT(journal(),
                ElementsAre("A.onCreate", "A.onEnable", "A.onStart", "A.onFixedStep", "A.onFrame"));
}

TEST_F(LifecycleTest, DestructionTakesEffectAtEndOfFrameAndDisablesFirst) {
    Recorder& a = addRecorder("A");
    world.frame(0.02f);
    journal().clear();
    Ref<Recorder> kept(&a);
    a.onFrameHook = [this](Recorder& self) { world.destroy(self.object()); };
    world.frame(0.02f);
    EXPECT_THAT(journal(), ElementsAre("A.onFixedStep", "A.onFrame", "A.onDisable", "A.onDestroy"));
    EXPECT_FALSE(kept.present());
    // A reference to something destroyed differs from an empty one: it is no longer present, but
    // still set.
    EXPECT_TRUE(kept.isSet());
    EXPECT_EQ(kept->object().name(), "A"); // fields stay readable through a kept reference
    journal().clear();
    world.frame(0.02f);
    EXPECT_TRUE(journal().empty());
}

TEST_F(LifecycleTest, ScriptEnabledDuringFrameWalkIsNotCalledByItButStartsBeforeItsFirstStep) {
    Recorder& a = addRecorder("A");
    world.frame(0.02f);
    journal().clear();
    a.onFrameHook = [this](Recorder& self) {
        // The hook runs once; otherwise the second frame would add another B.
        self.onFrameHook = nullptr;
        addRecorder("B");
    };
    world.frame(0.02f);
    world.frame(0.02f);
    // In the second frame B.onStart precedes even A.onFixedStep: pending starts run ahead of the
    // whole fixed-step walk, not just ahead of B's own step.
    EXPECT_THAT(journal(), ElementsAre("A.onFixedStep", "A.onFrame", "B.onCreate", "B.onEnable", "B.onStart",
                                       "A.onFixedStep", "B.onFixedStep", "A.onFrame", "B.onFrame"));
}

TEST_F(LifecycleTest, ScriptDisabledDuringWalkIsSkipped) {
    Recorder& a = addRecorder("A");
    Recorder& b = addRecorder("B");
    world.frame(0.02f);
    journal().clear();
    // A was created first, so its hook runs before the frame walk reaches B; B.onFixedStep was
    // already recorded in the earlier walk.
    a.onFrameHook = [&b](Recorder&) { b.setEnabled(false); };
    world.frame(0.02f);
    EXPECT_THAT(journal(), ElementsAre("A.onFixedStep", "B.onFixedStep", "A.onFrame", "B.onDisable"));
}

TEST_F(LifecycleTest, AWalkWhoseListGrowsIntoNewStorageStillSkipsWhatIsDisabledAndCallsNothingNew) {
    // Enabling many scripts during a walk moves the list it walks; what is disabled after the move is still
    // skipped, and the walk goes on to the scripts that were there when it began.
    Recorder& a = addRecorder("A");
    Recorder& b = addRecorder("B");
    addRecorder("C");
    world.frame(0.02f);
    journal().clear();
    a.onFrameHook = [this, &b](Recorder& self) {
        self.onFrameHook = nullptr;
        for (int i = 0; i < 100; ++i)
            addRecorder("N");
        // Disabled after the loop, so that the change comes once the list has grown.
        b.setEnabled(false);
    };
    world.frame(0.02f);
    std::vector<std::string> frames;
    // Drops the create and enable entries of the hundred new scripts, but would keep an N.onFrame,
    // so a new script called by this walk fails the match.
    for (const std::string& line : journal())
        if (line.ends_with(".onFrame") || line == "B.onDisable") frames.push_back(line);
    EXPECT_THAT(frames, ElementsAre("A.onFrame", "B.onDisable", "C.onFrame"));
}

TEST(LifecycleWalk, ScriptsEnabledDuringAWalkJoinItOnceAfterItEvenIfSwitchedOffAndOnMeanwhile) {
    // Scripts enabled during a walk wait beside its list until it ends: one switched off and on again while
    // waiting joins it once, one switched off while waiting never runs, and the walk goes on to the end.
    struct Case {
        const char* walk;
        std::function<void(Recorder&)> Recorder::*hook;
        int fixedStepsOfB, framesOfB; // over the frame of the walk and the next
    };
    // Hooked in the fixed step, B misses that walk but joins before the same frame's frame walk: 0
    // + 1 steps and 1 + 1 frames. Hooked in the frame walk, it misses both walks of that frame and
    // gets one of each in the next.
    for (const Case& c :
         {Case{"fixed step", &Recorder::onFixedHook, 1, 2}, Case{"frame", &Recorder::onFrameHook, 1, 1}}) {
        SCOPED_TRACE(c.walk);
        journal().clear();
        World w{WorldSettings{.fixedDeltaTime = 0.02f}};
        Recorder& a = *w.createObject("A").add<Recorder>();
        w.createObject("C").add<Recorder>();
        w.frame(0.02f);
        journal().clear();
        a.*c.hook = [&w, hook = c.hook](Recorder& self) {
            self.*hook = nullptr;
            Recorder& b = *w.createObject("B").add<Recorder>();
            // B is already waiting from add(), so switching it off and on must not queue it a
            // second time; a double entry would show in the counts below.
            b.setEnabled(false);
            b.setEnabled(true);
            w.createObject("D").add<Recorder>()->setEnabled(false);
        };
        w.frame(0.02f);
        w.frame(0.02f);
        const auto count = [](const std::string& line) {
            return std::count(journal().begin(), journal().end(), line);
        };
        EXPECT_EQ(count("B.onStart"), 1);
        EXPECT_EQ(count("B.onFixedStep"), c.fixedStepsOfB);
        EXPECT_EQ(count("B.onFrame"), c.framesOfB);
        // Two frames with one fixed step and one frame call each make 4, so C, which comes after A
        // in the list, was not passed over in the walk that A's hook disturbed.
        EXPECT_EQ(count("C.onFixedStep") + count("C.onFrame"), 4);
        EXPECT_EQ(count("D.onStart") + count("D.onFixedStep") + count("D.onFrame"), 0);
        journal().clear();
        w.frame(0.02f);
        // A third frame shows the settled list: B stands once, behind C, because it joined after
        // the walk, and D is absent.
        EXPECT_THAT(journal(), ElementsAre("A.onFixedStep", "C.onFixedStep", "B.onFixedStep", "A.onFrame",
                                           "C.onFrame", "B.onFrame"));
    }
}

} // namespace
} // namespace casework
