// Play of a fuzzed timeline on the demo, for a bounded number of frames: whatever the timeline asks for
// (touches anywhere, clicks on any path, time scales, ads and social events, dumps), the game logic logs
// and goes on. The demo is opened once; each input plays from an empty store.
#include "casework/engine/store/MemoryPrefsStore.h"
#include "casework/loader/Game.h"
#include "tool/PlaySession.h"
#include "tool/Timeline.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace casework;

// 1,500 frames: 30 s of the demo at its 0.02 s frame, past its first level's dialogue and mini-games.
constexpr std::uint64_t kFrames = 1500;

const Game& demo() {
    static const std::unique_ptr<Game> game = [] {
        LoadErrors errors;
        auto opened = Game::open(CASEWORK_SOURCE_DIR "/examples/demo/game.json", errors);
        if (!opened) {
            std::fprintf(stderr, "the demo does not open: %s\n",
                         errors.size() ? errors.list()[0].text().c_str() : "");
            std::abort();
        }
        return opened;
    }();
    return *game;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Game& game = demo();
    Timeline timeline;
    std::vector<std::string> errors;
    if (!timeline.parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.timeline",
                        game.settings().frameTime, errors))
        return -1; // not a timeline: keep it out of the corpus
    MemoryPrefsStore store;
    PlaySession::StopRules rules;
    rules.frameLimit = kFrames;
    rules.idleSeconds = 10.0;
    PlaySession session(game, store, Transcript::Options{.trace = true}, timeline.entries(), rules);
    while (session.step()) {
    }
    session.finish({"statics"});
    return 0;
}
