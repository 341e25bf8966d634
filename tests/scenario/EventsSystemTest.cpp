// The scenario runner's timing, pinned in fixed steps of 0.25 s (one per frame, exact in binary so that
// the step counts are not blurred by rounding). The journal interleaves "#n" (fixed step n ran) with the
// names of probes marked by entry callback lists, so each expectation reads as a timeline.
#include "casework/scenario/EventsSystem.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/World.h"
#include "casework/engine/core/WorldObserver.h"
#include "scenario/StepProbe.h"
#include "support/Bindings.h"
#include "support/Recorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace casework {
namespace {

using test::binding;
using test::calls;
using test::journal;
using test::StepProbe;
using Entry = EventsSystem::EventSettings;
using Strings = std::vector<std::string>;

constexpr float kStep = 0.25f;

/// Puts the runner's trace lines into the journal when asked to.
class TraceJournal : public WorldObserver {
public:
    bool record = false;
    void trace(const SceneScript&, std::string_view text) override {
        if (record) journal().push_back("trace: " + std::string(text));
    }
};

class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        journal().clear();
        world.setObserver(&traces);
        runnerObject.setActive(false); // so that the scenario can be authored before the runner is created
        runner = runnerObject.add<EventsSystem>();
    }

    Event& step(const char* name) { return *world.createObject(name).add<Event>(); }
    /// A callback list that writes `name` to the journal.
    CallbackList mark(const char* name) {
        return calls({binding(*world.createObject(name).add<StepProbe>(), "Mark")});
    }
    static Entry entry(std::string id, Event* event, std::optional<std::string> next, float delay,
                       CallbackList kivo = {}) {
        Entry e;
        e.id = std::move(id);
        e.Event = Ref<Event>(event);
        e.NextEventsID = std::move(next);
        e.Delay = delay;
        e.KivoEvents = std::move(kivo);
        return e;
    }
    static EventsSystem::Scenario scenario(std::string id, std::vector<Entry> entries) {
        return EventsSystem::Scenario{std::move(id), std::move(entries)};
    }
    /// Authors the runner and creates it, which runs the start procedure.
    void play(std::string index, std::vector<EventsSystem::Scenario> scenarios) {
        runner->ScenarioIndex = std::move(index);
        runner->Scenarios = std::move(scenarios);
        runnerObject.setActive(true);
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) {
            journal().push_back("#" + std::to_string(++stepCount));
            world.frame(kStep);
        }
    }
    /// Runs fixed steps until `name` is marked; the number of steps taken, or -1 after `limit` steps.
    int stepsUntilMarked(const std::string& name, int limit = 20) {
        for (int k = 1; k <= limit; ++k) {
            world.frame(kStep);
            if (std::find(journal().begin(), journal().end(), name) != journal().end()) return k;
        }
        return -1;
    }
    void branch(const char* index) {
        calls({binding(*runner, "SetScenarioIndex", std::string(index))}).invoke();
    }

    World world{WorldSettings{.fixedDeltaTime = kStep}};
    TraceJournal traces;
    SceneObject& runnerObject = world.createObject("Runner");
    EventsSystem* runner = nullptr;
    int stepCount = 0;
};

// --- the countdown ---------------------------------------------------------------------------------------

struct CountdownCase {
    float delay;
    int step; ///< fixed steps after the end until the next entry starts
};
void PrintTo(const CountdownCase& c, std::ostream* out) {
    *out << "delay " << c.delay;
}

class CountdownTest : public RunnerTest, public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(CountdownTest, NextEntryStartsAtCeilOfDelayOverStepPlusOneAfterTheEnd) {
    Event& e = step("E");
    play("main",
         {scenario("main", {entry("a", &e, "b", GetParam().delay), entry("b", nullptr, {}, 0, mark("B"))})});
    steps(3); // the disarmed countdown drifts below zero meanwhile; the end reloads it
    e.EndEvent();
    EXPECT_EQ(stepsUntilMarked("B"), GetParam().step);
}

INSTANTIATE_TEST_SUITE_P(Delays, CountdownTest,
                         ::testing::Values(CountdownCase{0.0f, 1}, CountdownCase{-1.0f, 1},
                                           CountdownCase{0.25f, 2}, CountdownCase{0.3f, 3},
                                           CountdownCase{1.0f, 5}));

TEST_F(RunnerTest, SecondEndRestartsTheFullDelayAndLeavingTheEntryUnsubscribes) {
    Event& e = step("E");
    play("main", {scenario("main", {entry("a", &e, "b", 1.0f), entry("b", nullptr, {}, 100.0f, mark("B"))})});
    e.EndEvent();
    steps(2);
    e.EndEvent();
    EXPECT_EQ(stepsUntilMarked("B"), 5);
    EXPECT_TRUE(e.OnEndEvent.empty());
    const float countdown = runner->CurretDelay;
    e.EndEvent(); // a late end of a step the runner has left changes nothing
    EXPECT_EQ(runner->CurretDelay, countdown);
    EXPECT_FALSE(runner->EndTimer);
}

// --- order of the start procedure and of the advance ------------------------------------------------------

TEST_F(RunnerTest, StepEndingInItsOwnCallbackListIsHeardAtTheStartButNotOnAnAdvance) {
    Event& e = step("E");
    Event& f = step("F");
    play("main", {scenario("main", {
                                       // The start subscribes before invoking, so this end is heard; the
                                       // entry is not current yet, so its Delay is not loaded.
                                       entry("a", &e, "b", 1.0f, calls({binding(e, "EndEvent")})),
                                       // The advance invokes before subscribing: this end is lost.
                                       entry("b", &f, "c", 0.0f, calls({binding(f, "EndEvent")})),
                                       entry("c", nullptr, {}, 0.0f, mark("C")),
                                   })});
    EXPECT_FALSE(runner->EndTimer);
    steps(4);
    f.EndEvent();
    steps(1);
    EXPECT_EQ(journal(), (Strings{"#1", "#2", "#3", "#4", "#5", "C"}));
    EXPECT_EQ(runner->CurretEvent, &runner->Scenarios[0].EventsSettings[2]);
}

TEST_F(RunnerTest, ChainWithoutEventsAdvancesOneEntryPerFixedStepAndTracesEachMove) {
    // The first entry arms the countdown at its current value (0): its own Delay is not waited.
    traces.record = true;
    play("main",
         {scenario("main",
                   {entry("a", nullptr, "b", 5.0f, mark("A")), entry("b", nullptr, "c", 0.0f, mark("B")),
                    entry("c", nullptr, "d", 0.0f, mark("C")), entry("d", nullptr, {}, 0.0f, mark("D"))})});
    steps(5);
    EXPECT_EQ(journal(), (Strings{
                             "trace: scenario \"main\" started at entry \"a\"",
                             "trace: countdown armed 0 s",
                             "A",
                             "#1",
                             "trace: advance from entry \"a\"",
                             "trace: entry \"b\" started",
                             "B",
                             "trace: countdown armed 0 s",
                             "#2",
                             "trace: advance from entry \"b\"",
                             "trace: entry \"c\" started",
                             "C",
                             "trace: countdown armed 0 s",
                             "#3",
                             "trace: advance from entry \"c\"",
                             "trace: entry \"d\" started",
                             "D",
                             "trace: countdown armed 0 s",
                             "#4",
                             "trace: advance from entry \"d\"",
                             "trace: scenario \"main\" ended: entry \"d\" has no next id",
                             "#5",
                         }));
}

TEST_F(RunnerTest, DestroyedEventCountsAsNone) {
    Event& gone = step("Gone");
    Event& alsoGone = step("AlsoGone");
    runner->ScenarioIndex = "main";
    runner->Scenarios = {
        scenario("main", {entry("a", &gone, "b", 0.0f), entry("b", &alsoGone, "c", 0.5f, mark("B")),
                          entry("c", nullptr, {}, 0.0f, mark("C"))})};
    world.destroy(gone.object());
    world.destroy(alsoGone.object());
    world.frame(kStep); // the destructions take effect; the runner is not created yet
    runnerObject.setActive(true);
    steps(4);
    EXPECT_EQ(journal(), (Strings{"#1", "B", "#2", "#3", "#4", "C"}));
}

// --- ids
// ----------------------------------------------------------------------------------------------------

struct NextIdCase {
    const char* name;
    std::optional<std::string> next;
    bool emptyIdEntry; ///< the scenario has an entry whose id is ""
    bool reached;      ///< that entry starts
};
void PrintTo(const NextIdCase& c, std::ostream* out) {
    *out << c.name;
}

class NextIdTest : public RunnerTest, public ::testing::WithParamInterface<NextIdCase> {};

TEST_P(NextIdTest, AbsentNextIdEndsTheScenarioWhileAnEmptyOneIsLookedUp) {
    std::vector<Entry> entries{entry("a", nullptr, GetParam().next, 0.0f)};
    entries.push_back(entry(GetParam().emptyIdEntry ? "" : "z", nullptr, {}, 0.0f, mark("Empty")));
    play("main", {scenario("main", std::move(entries))});
    steps(4);
    const bool reached = std::count(journal().begin(), journal().end(), "Empty") == 1;
    EXPECT_EQ(reached, GetParam().reached);
    // Ended: the last entry stays current and the countdown stays disarmed.
    EXPECT_TRUE(runner->EndTimer);
    EXPECT_EQ(runner->CurretEvent, &runner->Scenarios[0].EventsSettings[reached ? 1 : 0]);
}

INSTANTIATE_TEST_SUITE_P(Ids, NextIdTest,
                         ::testing::Values(NextIdCase{"absent", std::nullopt, true, false},
                                           NextIdCase{"emptyMatches", std::string(), true, true},
                                           NextIdCase{"emptyWithoutMatch", std::string(), false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunnerTest, FirstOfDuplicateIdsIsChosenAndAnEntryCanRestartItself) {
    Event& e = step("E");
    play("main", {scenario("main", {entry("a", nullptr, "b", 0.0f), entry("b", &e, "b", 0.0f, mark("B1")),
                                    entry("b", nullptr, {}, 0.0f, mark("B2"))})});
    steps(1);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(e.OnEndEvent.size(), 1u); // subscribed again, never twice
        e.EndEvent();
        steps(1);
    }
    EXPECT_EQ(journal(), (Strings{"#1", "B1", "#2", "B1", "#3", "B1"}));
}

// --- branching --------------------------------------------------------------------------------------------

TEST_F(RunnerTest, BranchWhileAStepRunsLeavesItSubscribedAndItsEndUsesTheNewEntrysDelay) {
    Event& e = step("E");
    Event& f = step("F"); // never ends by itself
    play("main",
         {scenario("main", {entry("a", &e, "x", 0.0f), entry("x", nullptr, {}, 0.0f, mark("X"))}),
          scenario("branch", {entry("b1", &f, "b2", 0.5f), entry("b2", nullptr, {}, 0.0f, mark("B2"))})});
    steps(1);
    branch("branch");
    EXPECT_EQ(e.OnEndEvent.size(), 1u);
    e.EndEvent(); // arms with b1's Delay: 0.5 s, the third step from here
    steps(3);
    EXPECT_EQ(journal(), (Strings{"#1", "#2", "#3", "#4", "B2"}));
    EXPECT_TRUE(f.OnEndEvent.empty());  // the advance left b1
    EXPECT_EQ(e.OnEndEvent.size(), 1u); // nobody left a
}

TEST_F(RunnerTest, BranchWhileCountingKeepsTheCountdownAndAdvancesFromTheNewFirstEntry) {
    Event& e = step("E");
    Event& f = step("F");
    play("main",
         {scenario("main", {entry("a", &e, "m2", 1.0f), entry("m2", nullptr, {}, 0.0f, mark("M2"))}),
          scenario("branch", {entry("b1", &f, "b2", 0.0f), entry("b2", nullptr, {}, 0.0f, mark("B2"))})});
    e.EndEvent(); // due at the fifth step
    steps(2);
    branch("branch");
    steps(3);
    EXPECT_EQ(journal(), (Strings{"#1", "#2", "#3", "#4", "#5", "B2"}));
    EXPECT_TRUE(f.OnEndEvent.empty());
}

TEST_F(RunnerTest, BranchToAnEntryWithoutEventReloadsTheCountdownFromThePreviousEntry) {
    Event& e = step("E");
    play("main", {scenario("main", {entry("a", &e, "m2", 0.75f), entry("m2", nullptr, {}, 0.0f, mark("M2"))}),
                  scenario("branch",
                           {entry("b1", nullptr, "b2", 0.0f), entry("b2", nullptr, {}, 0.0f, mark("B2"))})});
    steps(1);
    branch("branch"); // loads a's 0.75 s: due at the fourth step from here
    steps(4);
    EXPECT_EQ(journal(), (Strings{"#1", "#2", "#3", "#4", "#5", "B2"}));
    EXPECT_EQ(runner->ScenarioIndex, "branch");
}

// --- starting
// -------------------------------------------------------------------------------------------------

TEST_F(RunnerTest, NoMatchingScenarioLeavesTheRunnerIdleWithoutALogLine) {
    test::LogCapture log(world.log());
    play("missing", {scenario("main", {entry("a", nullptr, {}, 0.0f, mark("A"))})});
    steps(3);
    EXPECT_EQ(journal(), (Strings{"#1", "#2", "#3"}));
    EXPECT_EQ(runner->CurretEvent, nullptr);
    EXPECT_TRUE(runner->EndTimer);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(RunnerTest, ScenarioWithoutEntriesIsLoggedAndStopsTheScanKeepingTheCurrentEntry) {
    test::LogCapture log(world.log());
    play("main", {scenario("main", {entry("a", nullptr, {}, 0.0f, mark("A"))}), scenario("empty", {}),
                  scenario("empty", {entry("later", nullptr, {}, 0.0f, mark("Later"))})});
    branch("empty");
    steps(2);
    EXPECT_EQ(journal(), (Strings{"A", "#1", "#2"}));
    EXPECT_EQ(runner->CurretEvent, &runner->Scenarios[0].EventsSettings[0]);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_THAT(log.lines[0], ::testing::StartsWith("error: "));
    EXPECT_THAT(log.lines[0], ::testing::HasSubstr("scenario \"empty\" has no entries"));
}

TEST_F(RunnerTest, EveryScenarioWithTheIdStartsInListOrderAndTheLastOneIsCurrent) {
    play("dup", {scenario("dup", {entry("one", nullptr, {}, 0.0f, mark("One"))}), scenario("other", {}),
                 scenario("dup", {entry("two", nullptr, {}, 0.0f, mark("Two"))})});
    EXPECT_EQ(journal(), (Strings{"One", "Two"}));
    EXPECT_EQ(runner->CurretEvent, &runner->Scenarios[2].EventsSettings[0]);
}

TEST_F(RunnerTest, AdvanceSearchesEachLaterScenarioWithTheIdWithTheNextIdOfTheEntryJustStarted) {
    play("dup", {scenario("dup", {entry("a", nullptr, {}, 0.0f), entry("b", nullptr, "c", 0.0f, mark("B1"))}),
                 scenario("dup", {entry("x", nullptr, "b", 0.0f), entry("b", nullptr, {}, 0.0f, mark("B2")),
                                  entry("c", nullptr, {}, 0.0f, mark("C2"))})});
    steps(1); // advances from x, the last first entry started
    EXPECT_EQ(journal(), (Strings{"#1", "B1", "C2"}));
    EXPECT_EQ(runner->CurretEvent, &runner->Scenarios[1].EventsSettings[2]);
}

TEST_F(RunnerTest, InspectorShowsTheCurrentEntryByItsId) {
    struct NoRefs : WriteContext {
        Json reference(const RefBase&) override { return nullptr; }
    } cx;
    const FieldInfo* field = runner->type().findField("CurretEvent");
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(field->authored);
    EXPECT_TRUE(field->write(runner, cx).is_null());
    play("main", {scenario("main", {entry("intro", nullptr, {}, 0.0f)})});
    EXPECT_EQ(field->write(runner, cx), Json("intro"));
}

} // namespace
} // namespace casework
