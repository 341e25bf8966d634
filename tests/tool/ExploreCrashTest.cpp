// A game that really crashes, driven end to end: a mini-game that exists only in this test aborts the
// process when its fuse is cut. The explorer's workers (forked from this test) die of it, the crash comes
// with a timeline shrunk to the fewest lines that still kill a player the same way, and a player that
// replays that timeline (forked too: it dies) is killed by the same signal.
#include "casework/engine/core/TypeBuilder.h"
#include "casework/engine/store/MemoryPrefsStore.h"
#include "casework/engine/ui/UiButton.h"
#include "casework/loader/Game.h"
#include "casework/scenario/Event.h"
#include "support/ToolFixture.h"
#include "tool/Explorer.h"
#include "tool/PlaySession.h"
#include "tool/Timeline.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace casework::test {

// A bomb: its wires tick harmlessly, the fuse kills the program (a fault in a script, as a crash is).
class Bomb : public Event {
    CASEWORK_TYPE(Bomb, Event)

public:
    void Tick() {}
    [[noreturn]] void Cut() { std::abort(); }
    static void describe(TypeBuilder<Bomb>& t);
};

CASEWORK_REGISTER(Bomb)

namespace {

// A player who knows the bomb cuts the fuse: the bot clicks it when it chooses right, a wire otherwise.
void solve(const Bomb& bomb, AutoPlayer& player) {
    const OpInfo* cut = Bomb::staticType().findOperation("Cut");
    std::vector<const SceneObject*> right, wrong;
    player.forEachLive([&](SceneObject& o) {
        const UiButton* b = o.get<UiButton>();
        if (!b || !o.isChildOf(&bomb.object())) return;
        for (const CallbackBinding& binding : b->onClick.bindings)
            (binding.operation == cut ? right : wrong).push_back(&o);
    });
    player.choose(right, wrong, AutoPlayer::Press::Click);
}

} // namespace

void Bomb::describe(TypeBuilder<Bomb>& t) {
    t.summary("A bomb that kills the program when its fuse is cut.");
    t.operation("Tick", &Bomb::Tick).operation("Cut", &Bomb::Cut);
    t.miniGame(PlayWay::PressButtons, solve);
}

namespace {

std::string button(const std::string& name, const std::string& call) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "UiRect", "size": [100, 100]},
     {"type": "UiButton", "onClick": [{"target": "bomb", "call": "Bomb.)" +
           call + R"("}]}]})";
}

class ExploreCrash : public ToolFixture {};

TEST_F(ExploreCrash, ARealCrashComesWithAShrunkTimelineThatKillsThePlayerTheSameWay) {
    file("g/s.json", R"({"name": "S", "objects": [
 {"name": "Runner", "components": [{"type": "EventsSystem", "ScenarioIndex": "main", "Scenarios": [{"id": "main",
  "EventsSettings": [{"id": "bomb", "Event": "bomb"}]}]}]},
 {"name": "Canvas", "components": [{"type": "UiRect", "size": [1080, 1920]}], "children": [
  {"name": "Bomb", "id": "bomb", "components": [{"type": "Bomb"}], "children": [)" +
                         button("Red", "Tick") + ", " + button("Blue", "Tick") + ", " +
                         button("Fuse", "Cut") + "]}]}]}");
    const std::filesystem::path manifest = file("g/game.json", R"({"name": "G", "scenes": ["s.json"]})");
    LoadErrors errors;
    const std::unique_ptr<Game> game = Game::open(manifest, errors);
    ASSERT_TRUE(game) << (errors.size() ? errors.list()[0].text() : "");

    ExploreOptions options;
    options.game = manifest;
    options.runs = 8; // a quarter of them of low skill, which tick a wire or two first
    options.jobs = 2; // workers: a crash in this process would end the test
    options.out = dir_ / "out";
    EXPECT_EQ(explore(options), 1);
    const nlohmann::json report = nlohmann::json::parse(readAll(dir_ / "out/report.json"));
    ASSERT_EQ(report["crashes"].size(), 8u) << "every run cuts the fuse in the end";
    const std::string killed = "killed by signal " + std::to_string(SIGABRT);
    std::size_t longest = 0;
    for (const auto& crash : report["crashes"]) {
        EXPECT_EQ(crash["where"], killed);
        EXPECT_TRUE(crash["reproduces"].get<bool>());
        EXPECT_EQ(crash["kept"], 1) << "the cut alone";
        longest = std::max(longest, crash["actions"].get<std::size_t>());
    }
    EXPECT_GT(longest, 1u) << "some run ticked a wire first";

    // The shrunk timeline, played as `play` plays a file, kills the player by the same signal.
    const std::string text = readAll(dir_ / "out" / report["crashes"][0]["reproducer"].get<std::string>());
    EXPECT_NE(text.find("click Canvas/Bomb/Fuse"), std::string::npos) << text;
    Timeline timeline;
    std::vector<std::string> problems;
    ASSERT_TRUE(timeline.parse(text, "crash.timeline", game->settings().frameTime, problems))
        << (problems.empty() ? "" : problems[0]);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        MemoryPrefsStore store;
        PlaySession session(*game, store, {}, timeline.entries(), {});
        while (session.step()) {
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the replay ended with " << status;
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
}

} // namespace
} // namespace casework::test
