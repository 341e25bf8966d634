// The demo's steady frames allocate nothing. The walkthrough is played twice: traced, to learn which frames
// something happens in (input, a scenario step, callbacks, a story moment: all but typing progress), then
// untraced with every allocation of the game's frame counted (the timeline's own actions are not the
// game's). A frame is steady when the traced run shows nothing in it but typing progress, and the untraced
// one shows no line (log, store write), no scene load, no object made or destroyed and no task started.
#include "casework/engine/core/TaskScheduler.h"
#include "casework/engine/core/World.h"
#include "casework/engine/store/MemoryPrefsStore.h"
#include "casework/host/AllocationCounter.h"
#include "casework/loader/Game.h"
#include "support/ToolFixture.h"
#include "tool/PlaySession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

CASEWORK_COUNT_ALLOCATIONS()

namespace casework {
namespace {

class DemoAllocations : public ::testing::Test {
protected:
    void SetUp() override {
        LoadErrors errors;
        game_ = Game::open(CASEWORK_SOURCE_DIR "/examples/demo/game.json", errors);
        ASSERT_TRUE(game_);
        std::vector<std::string> problems;
        ASSERT_TRUE(timeline_.parse(test::readAll(CASEWORK_SOURCE_DIR "/examples/demo/walkthrough.timeline"),
                                    "walkthrough.timeline", game_->settings().frameTime, problems));
    }

    // Frames (by number) in which the traced run shows more than typing progress.
    std::vector<bool> eventFrames() {
        MemoryPrefsStore store;
        std::vector<bool> event;
        const World* world = nullptr;
        auto mark = [&](std::uint64_t frame) {
            if (event.size() <= frame) event.resize(frame + 1, false);
            event[frame] = true;
        };
        Transcript::Options options;
        options.trace = true;
        options.onLine = [&](const std::string& line) {
            if (!isTypingProgress(line)) mark(std::stoull(line.substr(2))); // "[f12 ..."
        };
        // Story moments are told inside a frame (after the scene load that made the world).
        options.onEvent = [&](std::string_view, std::string_view) { mark(world ? world->frameCount() : 0); };
        PlaySession session(*game_, store, options, timeline_.entries(), {});
        world = &session.world();
        while (session.step()) {
        }
        event.resize(session.framesPlayed() + 1, false);
        return event;
    }

    // "[f12 t=.. r=..] text: PATH = "typed<color=#ffffff00>rest</color>"" after the speech's first unit.
    static bool isTypingProgress(const std::string& line) {
        const auto kind = line.find("] text: ");
        const auto value = line.find(" = \"", kind);
        const auto hidden = line.find("<color=#ffffff00>", value);
        return kind != std::string::npos && value != std::string::npos && hidden != std::string::npos &&
               hidden > value + 5;
    }

    std::unique_ptr<Game> game_;
    Timeline timeline_;
};

TEST_F(DemoAllocations, SteadyFramesOfTheWalkthroughAllocateNothing) {
    const std::vector<bool> event = eventFrames();
    MemoryPrefsStore store;
    std::size_t lines = 0;
    Transcript::Options options;
    options.onLine = [&lines](const std::string&) { ++lines; };
    PlaySession session(*game_, store, options, timeline_.entries(), {});
    World& world = session.world();
    auto happenings = [&] {
        return lines + session.transcript().sceneLoads() + world.objectsCreated() + world.objectsDestroyed() +
               world.scheduler().started();
    };
    std::size_t steady = 0;
    std::string allocating;
    while (session.input()) {
        const std::size_t before = happenings();
        const auto allocations = allocationCount();
        session.playFrame();
        const auto made = allocationCount() - allocations;
        const std::uint64_t frame = session.framesPlayed();
        if (happenings() != before || frame >= event.size() || event[frame]) continue;
        ++steady;
        if (made != 0) allocating += " f" + std::to_string(frame) + " (" + std::to_string(made) + ")";
    }
    ASSERT_EQ(session.framesPlayed() + 1, event.size()) << "the two runs played different frames";
    // Most of the run is steady: typing, dialogues waiting, the pulse game, walking, painting.
    EXPECT_GT(steady, session.framesPlayed() * 3 / 4);
    EXPECT_EQ(allocating, "") << "steady frames that allocate (frame (allocations))";
}

} // namespace
} // namespace casework
