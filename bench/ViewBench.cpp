// The viewer's cost per frame against play's: the state the server sends the page (the frame state of the
// whole scene, as JSON text) at the demo walkthrough's busiest moment, the frame that draws the most UI
// and world entries, against one frame of the walkthrough played as `casework play` plays it (the
// baseline: the average frame of the whole walkthrough). The counters say which frame was measured and
// how much it holds.
#include "casework/engine/core/World.h"
#include "casework/engine/store/MemoryPrefsStore.h"
#include "casework/loader/Game.h"
#include "casework/loader/TextFile.h"
#include "tool/PlaySession.h"
#include "tool/Timeline.h"
#include "tool/view/FrameState.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#ifndef CASEWORK_SOURCE_DIR
#error "CASEWORK_SOURCE_DIR names the source folder (the demo game is played from there)"
#endif

namespace {

using namespace casework;

// The demo with its walkthrough, in one play session on a store in memory.
struct Walkthrough {
    std::unique_ptr<Game> game;
    std::unique_ptr<MemoryPrefsStore> store;
    std::unique_ptr<PlaySession> session;
    std::string problem;

    Walkthrough() {
        LoadErrors errors;
        game = Game::open(CASEWORK_SOURCE_DIR "/examples/demo/game.json", errors);
        if (!game) {
            problem = errors.list().front().text();
            return;
        }
        restart();
    }
    void restart() {
        session.reset();
        store = std::make_unique<MemoryPrefsStore>();
        std::string text;
        std::vector<std::string> errors;
        Timeline timeline;
        if (!readTextFile(CASEWORK_SOURCE_DIR "/examples/demo/walkthrough.timeline", text, problem) ||
            !timeline.parse(text, "walkthrough", game->settings().frameTime, errors)) {
            if (!errors.empty()) problem = errors.front();
            return;
        }
        session = std::make_unique<PlaySession>(*game, *store, Transcript::Options{}, timeline.entries(),
                                                PlaySession::StopRules{});
    }
};

std::size_t entries(const Json& state) {
    return state["ui"].size() + state["world"].size();
}

// Plays the walkthrough to its frame with the most entries and leaves the session there.
std::uint64_t playToBusiestFrame(Walkthrough& w) {
    std::uint64_t busiest = 0;
    std::size_t most = 0;
    while (w.session->step())
        if (const std::size_t n = entries(frameState(w.session->world(), {})); n > most) {
            most = n;
            busiest = w.session->framesPlayed();
        }
    w.restart();
    while (w.session->framesPlayed() < busiest && w.session->step()) {
    }
    return busiest;
}

void ViewFrame_baseline(benchmark::State& state) {
    Walkthrough w;
    if (!w.session) return state.SkipWithError(w.problem.c_str());
    for (auto _ : state) {
        if (!w.session->step()) {
            state.PauseTiming();
            w.restart();
            state.ResumeTiming();
        }
    }
}

void ViewFrame(benchmark::State& state) {
    Walkthrough w;
    if (!w.session) return state.SkipWithError(w.problem.c_str());
    const std::uint64_t frame = playToBusiestFrame(w);
    FrameStateRequest request;
    request.tree = state.range(0) != 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string sent = frameState(w.session->world(), request).dump();
        bytes = sent.size();
        benchmark::DoNotOptimize(sent.data());
    }
    const Json s = frameState(w.session->world(), request);
    state.counters["frame"] = static_cast<double>(frame);
    state.counters["entries"] = static_cast<double>(entries(s));
    state.counters["bytes"] = static_cast<double>(bytes);
}

// The argument: without (0) or with (1) the object tree, which the page asks for every 25 frames. The
// baseline ignores it.
BENCHMARK(ViewFrame_baseline)->Arg(0)->Arg(1)->ArgName("tree")->Unit(benchmark::kMicrosecond);
BENCHMARK(ViewFrame)->Arg(0)->Arg(1)->ArgName("tree")->Unit(benchmark::kMicrosecond);

} // namespace
