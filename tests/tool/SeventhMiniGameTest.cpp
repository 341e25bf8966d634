// A mini-game that exists only in this test, added the way docs/engine.md's recipe adds one: a class, its
// describe() and CASEWORK_REGISTER, nothing else. Every tool knows it from its description: coverage lists
// its outcomes under the keys a run reports, the graph names them, the explorer plays it by its solver,
// terminal play shows it open, and the stuck report says it was open when the run stalled.
#include "casework/engine/core/TypeBuilder.h"
#include "casework/engine/store/MemoryPrefsStore.h"
#include "casework/engine/ui/UiButton.h"
#include "casework/loader/Game.h"
#include "casework/scenario/Event.h"
#include "support/ToolFixture.h"
#include "tool/CoverageRecorder.h"
#include "tool/ExploreBot.h"
#include "tool/Explorer.h"
#include "tool/PlaySession.h"
#include "tool/SceneQuery.h"
#include "tool/StoryGraph.h"
#include "tool/StoryMap.h"
#include "tool/TerminalPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace casework::test {

// A lock opened by the button that calls Open; the others jam it (it stays open for another try).
class Lockpick : public Event {
    CASEWORK_TYPE(Lockpick, Event)

public:
    void Open() {
        reached([] { return kOpened; });
        EndEvent();
    }
    void Jam() {
        reached([] { return kJammed; });
    }
    static void describe(TypeBuilder<Lockpick>& t);

    static constexpr const char* kOpened = "opened";
    static constexpr const char* kJammed = "jammed";
};

CASEWORK_REGISTER(Lockpick)

namespace {

// Clicks a button of the lock that opens it (or, by a slip, one that jams it).
void solve(const Lockpick& lock, AutoPlayer& player) {
    const OpInfo* open = Lockpick::staticType().findOperation("Open");
    const OpInfo* jam = Lockpick::staticType().findOperation("Jam");
    std::vector<const SceneObject*> right, wrong;
    player.forEachLive([&](SceneObject& o) {
        const UiButton* b = o.get<UiButton>();
        if (!b || !o.isChildOf(&lock.object())) return;
        for (const CallbackBinding& binding : b->onClick.bindings)
            if (binding.operation == open || binding.operation == jam)
                (binding.operation == open ? right : wrong).push_back(&o);
    });
    player.choose(right, wrong, AutoPlayer::Press::Click);
}

} // namespace

void Lockpick::describe(TypeBuilder<Lockpick>& t) {
    t.summary("Lock picking: the right pin opens the lock, the others jam it.");
    t.operation("Open", &Lockpick::Open).operation("Jam", &Lockpick::Jam);
    t.outcomes({kOpened, kJammed}).miniGame(PlayWay::PressButtons, solve);
}

namespace {

// The runner waits for the lock, then plays on to "done", which hides it; `pins` are the lock's buttons.
std::string scene(const std::string& pins) {
    return R"({"name": "S", "objects": [
 {"name": "Runner", "components": [{"type": "EventsSystem", "ScenarioIndex": "main", "Scenarios": [{"id": "main",
  "EventsSettings": [{"id": "lock", "Event": "lock", "NextEventsID": "done"},
   {"id": "done", "KivoEvents": [{"target": "lock", "call": "SetActive", "arg": false}]}]}]}]},
 {"name": "Canvas", "components": [{"type": "UiRect", "size": [1080, 1920]}], "children": [
  {"name": "Lock", "id": "lock", "components": [{"type": "Lockpick"}], "children": [)" +
           pins + "]}]}]}";
}

std::string pin(const std::string& name, const std::string& call) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "UiRect", "size": [100, 100]},
     {"type": "UiButton", "onClick": [{"target": "lock", "call": "Lockpick.)" +
           call + R"("}]}]})";
}

const std::string kPins = pin("Pin", "Open") + ", " + pin("Wrong", "Jam");

class SeventhMiniGame : public ToolFixture {
protected:
    std::unique_ptr<Game> open(const std::string& pins = kPins) {
        file("g/s.json", scene(pins));
        LoadErrors errors;
        std::unique_ptr<Game> game =
            Game::open(file("g/game.json", R"({"name": "G", "scenes": ["s.json"]})"), errors);
        EXPECT_TRUE(game) << (errors.size() ? errors.list()[0].text() : "");
        return game;
    }
    // The actions (but ad outcomes) a bot of `skill` plays in the first `frames` frames of a session.
    static std::vector<std::string> botActions(const Game& game, double skill, std::uint64_t frames) {
        MemoryPrefsStore store;
        PlaySession session(game, store, {}, {}, {});
        ExploreBot bot(1, skill);
        std::vector<std::string> actions;
        for (std::uint64_t f = 1; f <= frames; ++f) {
            if (std::optional<TimelineEntry> e = bot.decide(session.world(), f)) {
                const std::string a = e->text;
                TimelineEntry read;
                EXPECT_EQ(Timeline::parseAction(a, f, read), "") << a;
                EXPECT_TRUE(e->run) << a;
                session.queue(std::move(*e));
                if (a.rfind("ads ", 0) != 0) actions.push_back(a);
            }
            if (!session.step()) break;
        }
        return actions;
    }
};

TEST_F(SeventhMiniGame, CoverageListsItsOutcomesUnderTheKeysARunReports) {
    std::unique_ptr<Game> game = open();
    ASSERT_TRUE(game);
    const StoryMap map = StoryMap::of(*game);
    ASSERT_EQ(map.scenes.size(), 1u);
    std::vector<std::string> outcomes;
    for (const StoryItem& item : map.scenes[0].items)
        if (item.kind == "outcome") outcomes.push_back(item.key + " = " + item.label);
    EXPECT_EQ(outcomes, (std::vector<std::string>{"Canvas/Lock/Lockpick opened = Lockpick opened",
                                                  "Canvas/Lock/Lockpick jammed = Lockpick jammed"}));

    // A run that jams the lock once, then opens it, reports both under the same keys.
    Timeline timeline;
    std::vector<std::string> problems;
    ASSERT_TRUE(timeline.parse("@f3 click Canvas/Lock/Wrong\n@f6 click Canvas/Lock/Pin\n", "t",
                               game->settings().frameTime, problems));
    CoverageRecorder coverage;
    Transcript::Options options;
    options.watcher = &coverage;
    MemoryPrefsStore store;
    PlaySession session(*game, store, options, timeline.entries(), {});
    for (int f = 0; f < 20 && session.step(); ++f) {
    }
    const Json reached = coverage.json("g")["scenes"]["S"];
    for (const char* key : {"Canvas/Lock/Lockpick opened", "Canvas/Lock/Lockpick jammed"})
        EXPECT_NE(std::find(reached.begin(), reached.end(), Json(key)), reached.end())
            << key << reached.dump();
}

TEST_F(SeventhMiniGame, TheGraphNamesItsStepAndOutcomes) {
    std::unique_ptr<Game> game = open();
    ASSERT_TRUE(game);
    EXPECT_NE(StoryGraph::of(*game, {}, nullptr)
                  .mermaid()
                  .find(R"(["entry lock<br/>Lockpick Lock<br/>outcomes: opened, jammed"])"),
              std::string::npos);
}

TEST_F(SeventhMiniGame, TheExplorerPlaysItByItsSolver) {
    std::unique_ptr<Game> game = open();
    ASSERT_TRUE(game);
    // Always right: the pin that opens it, and nothing after (the lock is over). Never right: the pin that
    // jams it, again and again. A bot without the solver would click either pin at random.
    EXPECT_EQ(botActions(*game, 1.0, 200), (std::vector<std::string>{"click Canvas/Lock/Pin"}));
    const std::vector<std::string> clumsy = botActions(*game, 0.0, 200);
    ASSERT_GE(clumsy.size(), 3u);
    EXPECT_TRUE(std::all_of(clumsy.begin(), clumsy.end(), [](const std::string& a) {
        return a == "click Canvas/Lock/Wrong";
    })) << clumsy.front();
}

TEST_F(SeventhMiniGame, TerminalPlayShowsItOpenAndTheStuckReportNamesIt) {
    std::unique_ptr<Game> game = open();
    ASSERT_TRUE(game);
    MemoryPrefsStore store;
    PlaySession session(*game, store, {}, {}, {});
    ASSERT_TRUE(session.step());
    EXPECT_EQ(terminalScreen(session.world()),
              "  open: Lockpick at Canvas/Lock\n  click: Canvas/Lock/Pin, Canvas/Lock/Wrong\n");

    // A lock without pins: the explorer stalls in front of it, and says what was open.
    std::unique_ptr<Game> stuck = open("");
    ASSERT_TRUE(stuck);
    ExploreOptions options;
    options.stallSeconds = 2;
    const ExploreRun run = exploreRun(*stuck, options, 0);
    EXPECT_TRUE(run.softLock);
    EXPECT_EQ(run.where, "S: entry \"lock\"");
    EXPECT_NE(run.choices.find("open Canvas/Lock\n"), std::string::npos) << run.choices;
}

} // namespace
} // namespace casework::test
