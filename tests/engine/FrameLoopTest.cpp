// The frame loop: step arithmetic, phase order, time scale, tasks, delayed calls and end-of-frame work.
#include "casework/engine/core/FixedStepClock.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/TaskScheduler.h"
#include "casework/engine/core/TypeBuilder.h"
#include "casework/engine/core/World.h"
#include "casework/engine/math/MathUtil.h"
#include "casework/engine/store/MemoryPrefsStore.h"
#include "casework/engine/ui/UiButton.h"
#include "support/Recorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>

namespace casework {
namespace {

using test::journal;
using test::Recorder;
using ::testing::ElementsAreArray;

// One case for fixedStepsForFrame: the time carried in, the frame's length, the step length and
// the step cap, then the expected step count and the time carried over.
struct StepCase {
    double accumulator, frame, fixed;
    int max;
    int steps;
    double left;
};

TEST(FixedStepClock, TakesWholeStepsAndDropsTheSurplusAtTheCap) {
    // With steps of 0.02, a 0.05 frame gives 2 steps and carries 0.01 over. A 1.0 frame would hold
    // 50 steps but is capped at 8, and the remainder is 0.0 because the surplus is dropped, not
    // saved for later frames. A step length of 0 gives no steps and leaves the frame's 0.02 in the
    // accumulator.
    const StepCase cases[] = {
        {0.0, 0.02, 0.02, 8, 1, 0.0},  {0.0, 0.01, 0.02, 8, 0, 0.01}, {0.01, 0.01, 0.02, 8, 1, 0.0},
        {0.0, 0.05, 0.02, 8, 2, 0.01}, {0.0, 1.0, 0.02, 8, 8, 0.0},   {0.0, 0.0, 0.02, 8, 0, 0.0},
        {0.0, 0.02, 0.0, 8, 0, 0.02},
    };
    for (const StepCase& c : cases) {
        const FixedSteps r = fixedStepsForFrame(c.accumulator, c.frame, c.fixed, c.max);
        EXPECT_EQ(r.steps, c.steps) << c.accumulator << " + " << c.frame;
        // The remainder is compared with a tolerance because 0.01 and 0.02 have no exact binary
        // form.
        EXPECT_NEAR(r.accumulator, c.left, 1e-12) << c.accumulator << " + " << c.frame;
    }
}

// Writes notes from its fixed steps, its tasks and its named operation into one list, so a test
// can check how they interleave as well as how often they ran.
class Ticker : public SceneScript {
    CASEWORK_TYPE(Ticker, SceneScript)

public:
    std::vector<std::string> seen;
    void Note() { seen.push_back("delayed@" + std::to_string(world().frameCount())); }
    // Notes the frame count before each wait and once more after the last, so two waits give three
    // entries.
    FrameTask realWaits(float seconds, int times) {
        for (int i = 0; i < times; ++i) {
            seen.push_back("task@" + std::to_string(world().frameCount()));
            co_await waitRealSeconds(seconds);
        }
        seen.push_back("done@" + std::to_string(world().frameCount()));
    }
    // Notes the delta time before each wait and nothing after the last one, so the final resume
    // ends the task without an entry.
    FrameTask fixedWaits(int times) {
        for (int i = 0; i < times; ++i) {
            seen.push_back("fixed-task dt=" + std::to_string(world().deltaTime()));
            co_await waitForFixedStep();
        }
    }
    // invoke finds an operation by the name registered here, so the string must match what the
    // tests pass.
    static void describe(TypeBuilder<Ticker>& t) { t.operation("Note", &Ticker::Note); }

protected:
    void onFixedStep() override { seen.push_back("step dt=" + std::to_string(world().deltaTime())); }
};
CASEWORK_REGISTER(Ticker)

TEST(FrameLoop, TimeScaleZeroStopsFixedStepsAndGameTimeButNotRealTime) {
    World world;
    auto& t = *world.createObject("T").add<Ticker>();
    world.setTimeScale(0.0f);
    world.frame(0.02f);
    // Ticker's onFixedStep would have added an entry, so an empty list shows that no fixed step
    // ran.
    EXPECT_TRUE(t.seen.empty());
    EXPECT_DOUBLE_EQ(world.time(), 0.0);
    // The float 0.02f lies about 4.5e-10 from the double 0.02, hence the 1e-9 tolerance.
    EXPECT_NEAR(world.realTime(), 0.02, 1e-9);
    world.setTimeScale(2.0f);
    world.frame(0.02f);
    EXPECT_EQ(t.seen.size(), 2u); // 0.04 s of game time: two fixed steps
}

TEST(FrameLoop, RealTimeTaskNeverResumesInTheFrameItWaitedAndIgnoresTheTimeScale) {
    World world;
    auto& t = *world.createObject("T").add<Ticker>();
    // Brings the frame count to 1 before the task starts; the clear below drops the step note this
    // frame leaves.
    world.frame(0.02f);
    t.seen.clear();
    t.startTask(t.realWaits(0.0f, 2)); // runs at once up to its first wait
    // Scale 0 also keeps fixed steps from adding notes, so the exact list below holds task entries
    // alone.
    world.setTimeScale(0.0f);
    world.frame(0.02f);
    world.frame(0.02f);
    // The second zero-second wait begins while frame 2 is resuming tasks, yet it ends in frame 3.
    // A scheduler that resumed it in the same frame would give "done@2".
    EXPECT_THAT(t.seen, ElementsAreArray({"task@1", "task@2", "done@3"}));
}

TEST(FrameLoop, RealTimeWaitOfSecondsResumesOnceThatMuchRealTimeHasPassed) {
    World world;
    auto& t = *world.createObject("T").add<Ticker>();
    t.startTask(t.realWaits(0.05f, 1)); // started at real time 0
    // Real time reaches 0.02, 0.04, 0.06 and 0.08. The fourth frame shows that the finished task
    // adds nothing more.
    for (int i = 0; i < 4; ++i)
        world.frame(0.02f);
    std::vector<std::string> task;
    // Drops the "step dt=" notes by their first letter; "task@" and "done@" entries stay.
    std::copy_if(t.seen.begin(), t.seen.end(), std::back_inserter(task), [](auto& s) { return s[0] != 's'; });
    EXPECT_THAT(task, ElementsAreArray({"task@0", "done@3"})); // 0.06 >= 0.05 at frame 3
}

TEST(FrameLoop, FixedStepTaskResumesAfterEachFixedStepWithTheStepsDuration) {
    World world(WorldSettings{.fixedDeltaTime = 0.02f});
    auto& t = *world.createObject("T").add<Ticker>();
    // Gives the world a delta time of 0.02 before the task starts, since its first note is written
    // by startTask, outside a frame.
    world.frame(0.02f);
    t.seen.clear();
    t.startTask(t.fixedWaits(3));
    // One frame of 0.04 holds two steps. The notes alternate, so the waiter is resumed after each
    // step and not once per frame, and it reads the step's 0.02, not the frame's 0.04.
    world.frame(0.04f);
    EXPECT_THAT(t.seen,
                ElementsAreArray({"fixed-task dt=0.020000", "step dt=0.020000", "fixed-task dt=0.020000",
                                  "step dt=0.020000", "fixed-task dt=0.020000"}));
}

// A task that starts tasks while the fixed-step waiters are being resumed grows the scheduler (its slots and
// every queue, the one being walked included): the waiters behind it still resume once, and the new tasks
// run at once to their first wait and resume from the next step on.
class Spawner : public SceneScript {
    CASEWORK_TYPE(Spawner, SceneScript)

public:
    // Counts passes through the loop, including the one startTask runs, so a task that has been
    // resumed once stands at 2.
    std::vector<int> resumes = std::vector<int>(4, 0);
    // children counts starts and childResumes counts returns from a wait, which separates a child
    // that has merely started from one that has been resumed.
    int children = 0, childResumes = 0;
    FrameTask counted(int index) {
        for (;;) {
            ++resumes[static_cast<std::size_t>(index)];
            // A count of 2 means the first resume, so the children start while the scheduler is
            // working through its waiters. The count passes 2 once, so this happens a single time.
            if (index == 0 && resumes[0] == 2)
                for (int i = 0; i < 100; ++i)
                    startTask(child());
            co_await waitForFixedStep();
        }
    }
    FrameTask child() {
        ++children;
        for (;;) {
            co_await waitForFixedStep();
            ++childResumes;
        }
    }
    static void describe(TypeBuilder<Spawner>&) {}
};
CASEWORK_REGISTER(Spawner)

TEST(FrameLoop, TasksStartedWhileTasksResumeRunToTheirFirstWaitAndResumeFromTheNextStep) {
    World world(WorldSettings{.fixedDeltaTime = 0.02f});
    auto& s = *world.createObject("S").add<Spawner>();
    // Each task runs to its first wait here, leaving all four counts at 1 before the first frame.
    for (int i = 0; i < 4; ++i)
        s.startTask(s.counted(i));
    world.frame(0.02f); // task 0 starts 100 tasks before tasks 1-3 are resumed
    // A waiter skipped because the queue grew would still be at 1, and one resumed twice would be
    // at 3.
    EXPECT_THAT(s.resumes, ElementsAreArray({2, 2, 2, 2}));
    EXPECT_EQ(s.children, 100);
    EXPECT_EQ(s.childResumes, 0);
    world.frame(0.02f);
    EXPECT_THAT(s.resumes, ElementsAreArray({3, 3, 3, 3}));
    EXPECT_EQ(s.childResumes, 100);
    // The 4 counters and 100 children loop forever, so none of them has left the scheduler.
    EXPECT_EQ(world.scheduler().size(), 104u);
}

TEST(FrameLoop, TasksStopWhenTheObjectIsDeactivatedButNotWhenOnlyTheScriptIsDisabled) {
    World world;
    auto& t = *world.createObject("T").add<Ticker>();
    // A hundred waits keep the task alive well beyond the frames run here, so it can leave the
    // scheduler only by being stopped.
    t.startTask(t.realWaits(0.0f, 100));
    world.frame(0.02f);
    t.setEnabled(false);
    world.frame(0.02f);
    EXPECT_EQ(world.scheduler().size(), 1u);
    t.object().setActive(false);
    // The task is gone as soon as the object is deactivated, with no frame in between.
    EXPECT_EQ(world.scheduler().size(), 0u);
    const auto count = t.seen.size();
    // Activating the object again does not bring the task back. The script itself is still
    // disabled, so its fixed steps add no notes either and the count can be compared exactly.
    t.object().setActive(true);
    world.frame(0.02f);
    EXPECT_EQ(t.seen.size(), count);
}

TEST(FrameLoop, DelayedCallsRunByNameOnGameTimeAndUnknownNamesAreReported) {
    World world;
    test::LogCapture log(world.log());
    auto& t = *world.createObject("T").add<Ticker>();
    // Due at 0.05, which game time first passes in frame 3, at 0.06.
    t.invoke("Note", 0.05f);
    t.invoke("Nope", 1.0f);
    for (int i = 0; i < 4; ++i)
        world.frame(0.02f);
    EXPECT_THAT(t.seen, ::testing::Contains("delayed@3"));
    // Only 0.08 s have passed and "Nope" was due at 1.0, so the unknown name is reported ahead of
    // its due time.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_THAT(log.lines[0], ::testing::HasSubstr("\"Nope\""));
}

// Delayed-call and destruction order: each call notes "<object>.<name>@<frame>"; A schedules E (no delay)
// and F (a negative one) while calls run; a destruction notes how many siblings its object still sees.
class Caller : public SceneScript {
    CASEWORK_TYPE(Caller, SceneScript)

public:
    // One list shared by the Caller objects, so notes written during destruction can be read after
    // the object is gone. It outlives a test's world, so each test using it clears it first.
    static std::vector<std::string>& seen() {
        static std::vector<std::string> list;
        return list;
    }
    void note(const char* name) {
        seen().push_back(object().name() + "." + name + "@" + std::to_string(world().frameCount()));
    }
    // E is scheduled before F but F is due earlier, which tells ordering by due time apart from
    // ordering by scheduling.
    void A() {
        note("A");
        invoke("E", 0.0f);
        invoke("F", -1.0f);
    }
    void B() { note("B"); }
    void C() { note("C"); }
    void D() { note("D"); }
    void E() { note("E"); }
    void F() { note("F"); }
    static void describe(TypeBuilder<Caller>& t) {
        t.operation("A", &Caller::A).operation("B", &Caller::B).operation("C", &Caller::C);
        t.operation("D", &Caller::D).operation("E", &Caller::E).operation("F", &Caller::F);
    }

protected:
    // The object is still among its parent's children at this point: the first of six to go notes
    // 6, not 5. A root has no parent and notes 0.
    void onDestroy() override {
        const SceneObject* p = object().parent();
        seen().push_back(object().name() + " sees " + std::to_string(p ? p->childCount() : 0));
    }
};
CASEWORK_REGISTER(Caller)

TEST(FrameLoop, DelayedCallsFireByDueTimeThenSchedulingOrderAndCallsScheduledMeanwhileWait) {
    Caller::seen().clear();
    World world;
    auto& c = *world.createObject("X").add<Caller>();
    // Quarter-second delays and frames are exact in binary, so calls fall due exactly on a frame.
    // B is scheduled first but due later than A and D.
    c.invoke("B", 0.5f);
    c.invoke("A", 0.25f);
    c.invoke("C", 0.5f);
    c.invoke("D", 0.25f);
    for (int i = 0; i < 3; ++i)
        world.frame(0.25f);
    // A runs at time 0.25, so E is due at 0.25 and F at -0.75. Both are already due, yet they wait
    // for frame 2, where they run ahead of B and C, due at 0.5. A negative delay clamped to zero
    // would put E before F.
    EXPECT_THAT(Caller::seen(), ElementsAreArray({"X.A@1", "X.D@1", "X.F@2", "X.E@2", "X.B@2", "X.C@2"}));
}

TEST(FrameLoop, ManyDestructionsInAFrameKeepTheSurvivorsInOrderAndDropTheDestroyedCalls) {
    Caller::seen().clear();
    World world;
    SceneObject& parent = world.createObject("P");
    std::vector<SceneObject*> kids;
    for (int i = 0; i < 6; ++i) {
        kids.push_back(&world.createObject(std::to_string(i), &parent));
        // Due in the second frame, by which time three of the six owners have been destroyed.
        kids.back()->add<Caller>()->invoke("B", 0.5f);
    }
    SceneObject& lonely = world.createObject("R"); // a root among roots
    world.createObject("S");
    const Ref<SceneObject> fourth(kids[4]); // read after its destruction, so kept
    // Neither ascending nor descending, so removal has to cope with gaps at the back, front and
    // middle. The numbers index kids, which keeps its pointers, and not the parent's changing
    // child list.
    for (int i : {4, 0, 2})
        world.destroy(*kids[static_cast<std::size_t>(i)]);
    world.destroy(lonely);
    world.frame(0.25f);
    world.frame(0.25f);
    // Each destruction sees the ones before it gone; the delayed calls of the destroyed never run.
    EXPECT_THAT(Caller::seen(),
                ElementsAreArray({"4 sees 6", "0 sees 5", "2 sees 4", "1.B@2", "3.B@2", "5.B@2"}));
    ASSERT_EQ(parent.childCount(), 3u);
    EXPECT_EQ(parent.child(0), kids[1]);
    EXPECT_EQ(parent.child(2), kids[5]);
    // The last child moves from index 5 to 2, so the survivors' stored indices must be renumbered
    // when their siblings go.
    EXPECT_EQ(kids[5]->siblingIndex(), 2);
    EXPECT_TRUE(fourth->destroyed());
    EXPECT_EQ(fourth->lastPath(), "P/4");
    EXPECT_EQ(world.roots().size(), 2u);
    // With R gone, S moves up behind P; the path lookup and the root list must agree on it.
    EXPECT_EQ(world.findByPath("S"), world.roots()[1]);
}

TEST(FrameLoop, PhasesRunInTheDocumentedOrder) {
    World world;
    // The journal is shared between tests and has to be empty before the Recorder is added, since
    // onCreate is part of the expected list.
    journal().clear();
    auto& r = *world.createObject("R").add<Recorder>();
    auto& button = *world.createObject("B").add<UiButton>();
    button.addListener([] { journal().push_back("click"); });
    // Queued before the frame begins, yet handled after the fixed step and before onFrame.
    world.queueClick(button);
    // Scheduled during onStart with no delay, Poke still runs in the same frame, because delayed
    // calls come after onFrame. Contrast a call scheduled by another delayed call, which waits a
    // frame.
    r.onStartHook = [&](Recorder& self) { self.invoke("Poke", 0.0f); };
    world.frame(0.02f);
    EXPECT_THAT(journal(), ElementsAreArray({"R.onCreate", "R.onEnable", "R.onStart", "R.onFixedStep",
                                             "click", "R.onFrame", "R.Poke"}));
}

// The numbered steps of a list, each joined onto one line: in World.h a comment's "//   1. " lines and
// their indented continuations, in docs/engine.md the "1. " items of "## One frame" (backticks dropped).
std::vector<std::string> frameSteps(const std::string& path, const std::string& from,
                                    const std::string& prefix) {
    // The source directory comes from a macro, so the working directory does not matter. If the
    // file cannot be opened, the loop never runs and the result is empty.
    std::ifstream file(std::string(CASEWORK_SOURCE_DIR) + "/" + path);
    std::vector<std::string> steps;
    bool inList = false;
    for (std::string line; std::getline(file, line);) {
        // Lines up to and including the one that starts with `from` are skipped.
        if (!inList) {
            inList = line.starts_with(from);
            continue;
        }
        // A line without the prefix is passed over before the first step and ends the list after
        // it. An empty prefix matches every line, so for the docs the list's end is found by the
        // checks below.
        if (!line.starts_with(prefix)) {
            if (!steps.empty()) break;
            continue;
        }
        line = line.substr(prefix.size());
        std::erase(line, '`');
        const std::size_t text = line.find_first_not_of(' ');
        if (text == std::string::npos) {
            if (steps.empty()) continue;
            break;
        }
        // The cast matters: isdigit is undefined for negative char values, which non-ASCII text
        // can produce.
        const bool numbered =
            std::isdigit(static_cast<unsigned char>(line[text])) && line.find(". ") != std::string::npos;
        // A step must begin right after the prefix; deeper text continues the step before it. With
        // prefix "//   ", the lines "//   1. Foo" and "//      bar" become "1. Foo bar".
        // Unnumbered text in the first column stops the reading even before a step is found, so in
        // the docs only blank lines may stand between heading and list.
        if (numbered && text == 0)
            steps.push_back(line);
        else if (!steps.empty() && text > 0)
            steps.back() += " " + line.substr(text);
        else
            break;
    }
    return steps;
}

TEST(FrameLoop, DocsListTheFrameOrderOfWorldH) {
    const std::vector<std::string> header =
        frameSteps("src/casework/engine/core/World.h", "// One frame, in this order", "//   ");
    const std::vector<std::string> docs = frameSteps("docs/engine.md", "## One frame", "");
    // Two empty lists would compare equal, so the count guards against a heading or file that was
    // not found. It has to change along with the list in World.h.
    EXPECT_EQ(header.size(), 8u);
    EXPECT_EQ(docs, header);
}

// Remembers, at each commit, which writes it had seen so far.
class CommitLog : public MemoryPrefsStore {
public:
    std::vector<int> writesAtCommit;
    // A running total that is not reset at a commit, so the difference between two entries is the
    // number of writes in between.
    int writes = 0;
    CommitLog() {
        // The observer captures this, so the store must stay at the address where it was built.
        setWriteObserver([this](std::string_view, const PrefsValue&, std::string_view) { ++writes; });
    }
    bool commit() override {
        writesAtCommit.push_back(writes);
        return true;
    }
};

// Writes to the store from a fixed step, from a frame and from destruction, so one frame can
// collect writes from several phases.
class Saver : public SceneScript {
    CASEWORK_TYPE(Saver, SceneScript)

public:
    static void describe(TypeBuilder<Saver>&) {}

protected:
    void onFixedStep() override { world().prefs().setInt("step", world().prefs().getInt("step") + 1); }
    // Copies "step" as it stands after the frame's fixed steps, which shows whether uncommitted
    // writes can be read back.
    void onFrame() override { world().prefs().setInt("frame", world().prefs().getInt("step")); }
    void onDestroy() override { world().prefs().setInt("unloaded", 1); }
};
CASEWORK_REGISTER(Saver)

TEST(FrameLoop, EveryWriteOfAFrameIsCommittedOnceAtItsEndAfterTheSceneLoad) {
    // Declared before the world so that it is destroyed after it; the world holds a plain pointer
    // to the store.
    CommitLog store;
    World world;
    world.setPrefs(&store);
    world.setSceneList({"Boot", "Level"}, [](World& w, int index, std::string&) {
        // Only "Boot" gets a Saver, so nothing in "Level" adds writes of its own.
        if (index == 0) w.createObject("Saver").add<Saver>();
        return true;
    });
    std::string error;
    ASSERT_TRUE(world.loadSceneNow(0, error));
    world.frame(0.04f); // two fixed steps and a frame: three writes, one commit
    EXPECT_EQ(store.writesAtCommit, std::vector<int>({3}));
    EXPECT_EQ(store.getInt("frame"), 2) << "a read in the frame sees the frame's writes";
    world.loadScene("Level");
    // A frame of length 0 runs no fixed step: onFrame writes once and the Saver's onDestroy once,
    // taking the total from 3 to 5.
    world.frame(0.0f); // the frame's write and the unloaded scene's go together
    EXPECT_EQ(store.writesAtCommit, std::vector<int>({3, 5}));
    world.setPrefs(nullptr); // a store handed back is committed first
    // Handing the store back commits again although nothing new was written, hence the second 5.
    EXPECT_EQ(store.writesAtCommit, std::vector<int>({3, 5, 5}));
}

TEST(Copies, DeepCopyRemapsInsideReferencesAndKeepsOutsideOnes) {
    World world;
    SceneObject& outside = world.createObject("Outside");
    SceneObject& tmpl = world.createTemplate("Card");
    SceneObject& child = world.createObject("Face", &tmpl);
    auto* rec = tmpl.add<Recorder>();
    rec->value = 7;
    // One reference into the copied tree and, below, one out of it: the two cases a deep copy must
    // treat differently.
    rec->target = Ref<SceneObject>(&child);
    auto* childRec = child.add<Recorder>();
    childRec->target = Ref<SceneObject>(&outside);
    tmpl.setLocalPosition({1, 2, 3});
    // Drops earlier notes, so the list below shows what instantiate alone causes.
    journal().clear();

    SceneObject& parent = world.createObject("Parent");
    parent.setLocalPosition({10, 0, 0});
    SceneObject& copy = world.instantiate(tmpl, &parent);
    // The copy is live before instantiate returns, with no frame run. The parent is created and
    // enabled before its child is created.
    EXPECT_THAT(journal(),
                ElementsAreArray({"Card.onCreate", "Card.onEnable", "Face.onCreate", "Face.onEnable"}));
    auto* copyRec = copy.get<Recorder>();
    EXPECT_EQ(copyRec->value, 7);
    EXPECT_EQ(copyRec->target.get(), copy.child(0)); // pointed inside: now the copy's own child
    EXPECT_EQ(copy.child(0)->get<Recorder>()->target.get(), &outside); // pointed outside: kept
    EXPECT_EQ(copy.localPosition(), glm::vec3(1, 2, 3)); // template's local placement under the parent
    // The parent's 10 plus the template's local 1 gives x = 11.
    EXPECT_EQ(copy.position(), glm::vec3(11, 2, 3));
    EXPECT_EQ(copy.parent(), &parent);
    EXPECT_EQ(parent.child(parent.childCount() - 1), &copy);
}

TEST(Copies, TemplatesNeverRunALifecycle) {
    World world;
    journal().clear();
    SceneObject& tmpl = world.createTemplate("T");
    tmpl.add<Recorder>();
    // A live object would have noted onCreate and onEnable when the script was added, and its
    // start, fixed step and frame here.
    world.frame(0.02f);
    EXPECT_TRUE(journal().empty());
}

TEST(Scenes, LoadReplacesTheSceneAtTheEndOfTheFrameAndKeepsPersistentObjects) {
    World world;
    journal().clear();
    world.setSceneList({"Boot", "Level"}, [](World& w, int index, std::string&) {
        w.createObject(index == 0 ? "BootThing" : "LevelThing").add<Recorder>();
        return true;
    });
    std::string error;
    ASSERT_TRUE(world.loadSceneNow(0, error));
    SceneObject& keeper = world.createObject("Keeper");
    // The keeper is made after "Boot" has loaded and would otherwise go with that scene.
    world.keepAcrossLoads(keeper);
    world.loadScene("Level");
    // loadScene merely queues the change, unlike loadSceneNow above; the old scene stays active
    // until the frame ends.
    EXPECT_EQ(world.activeSceneName(), "Boot");
    world.frame(0.02f);
    EXPECT_EQ(world.activeSceneName(), "Level");
    EXPECT_EQ(world.activeSceneIndex(), 1);
    EXPECT_NE(world.findByPath("Keeper"), nullptr);
    EXPECT_EQ(world.findByPath("BootThing"), nullptr);
    // The old scene gets its whole frame before it is disabled and destroyed. The new one is
    // created and enabled in that same frame, but its onStart has to wait for the next.
    EXPECT_THAT(journal(),
                ElementsAreArray({"BootThing.onCreate", "BootThing.onEnable", "BootThing.onStart",
                                  "BootThing.onFixedStep", "BootThing.onFrame", "BootThing.onDisable",
                                  "BootThing.onDestroy", "LevelThing.onCreate", "LevelThing.onEnable"}));
}

TEST(Scenes, UnknownSceneIsAnErrorLineAndTheGameStaysWhereItIs) {
    World world;
    test::LogCapture log(world.log());
    world.setSceneList({"Boot"}, [](World&, int, std::string&) { return true; });
    std::string error;
    ASSERT_TRUE(world.loadSceneNow(0, error));
    // One request by a name not in the list and one by an index beyond its single entry; each must
    // leave its own error line.
    world.loadScene("Levl2");
    world.loadScene(5);
    world.frame(0.02f);
    EXPECT_EQ(world.activeSceneName(), "Boot");
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_THAT(log.lines[0], ::testing::StartsWith("error: Scene \"Levl2\" cannot be loaded"));
    EXPECT_THAT(log.lines[1], ::testing::StartsWith("error: Scene with build index 5 cannot be loaded"));
}

TEST(Objects, PathsSiblingIndexAndTags) {
    World world;
    SceneObject& panel = world.createObject("Panel");
    SceneObject& a = world.createObject("Button", &panel);
    SceneObject& b = world.createObject("Button", &panel);
    b.setTag("Timer");
    // Both children are called "Button", so the bracketed number, counted from zero, picks the
    // second.
    EXPECT_EQ(world.findByPath("Panel/Button[1]"), &b);
    b.setSiblingIndex(0);
    EXPECT_EQ(panel.child(0), &b);
    // Moving b to the front pushes a back by one.
    EXPECT_EQ(a.siblingIndex(), 1);
    EXPECT_EQ(world.findWithTag("Timer").size(), 1u);
    // Only the parent is switched off; that is enough to hide b from the tag search.
    panel.setActive(false);
    EXPECT_TRUE(world.findWithTag("Timer").empty()); // only active objects are found
}

TEST(Objects, AWorldPositionSetOnAChildReadsBackExactlyUntilSomethingMovesIt) {
    World world;
    SceneObject& p = world.createObject("P");
    p.setLocalPosition({0.3f, 1.7f, -2.9f});
    p.setLocalRotation(math::euler({0, 33, 0}));
    SceneObject& c = world.createObject("C", &p);
    const glm::vec3 target{1.1f, 0.0f, 5.3f};
    c.setPosition(target);
    // Recomputing the position through the 33 degree turn could round differently, so exact
    // equality requires the value that was set to be remembered.
    EXPECT_EQ(c.position(), target);        // bit for bit, though stored relative to the turned parent
    c.setRotation(math::euler({0, 90, 0})); // turning itself does not move it
    EXPECT_EQ(c.position(), target);
    p.setLocalPosition({0.3f, 2.7f, -2.9f}); // the parent moves: the child moves with it
    // The parent rises from 1.7 to 2.7, so the child's y goes from 0 to 1. It is now worked out
    // through the parent again, hence the tolerance.
    EXPECT_NEAR(c.position().y, 1.0f, 1e-5f);
}

TEST(Objects, ReparentingKeepsOrMovesTheWorldPlacement) {
    World world;
    SceneObject& p = world.createObject("P");
    p.setLocalPosition({5, 0, 0});
    p.setLocalScale({2, 2, 2});
    SceneObject& c = world.createObject("C");
    c.setLocalPosition({1, 1, 1});
    // With true, the world placement is kept and the local one recomputed: x becomes (1 - 5) / 2 =
    // -2 and the scale 1 / 2 = 0.5.
    c.setParent(&p, true);
    EXPECT_NEAR(c.position().x, 1.0f, 1e-6f);
    EXPECT_NEAR(c.localPosition().x, -2.0f, 1e-6f);
    EXPECT_NEAR(c.localScale().x, 0.5f, 1e-6f);
    // Detaching with true turns the world placement back into the local one, so c is at (1, 1, 1)
    // with scale 1 again.
    c.setParent(nullptr, true);
    // With false, the local values stay and the object moves: 5 + 2 * 1 = 7.
    c.setParent(&p, false);
    EXPECT_NEAR(c.position().x, 5.0f + 2.0f * 1.0f, 1e-6f);
}

} // namespace
} // namespace casework
