// One run of the explorer on the demo (a bot playing up to a soft-lock or the run's end) against one play
// of the demo's walkthrough by the player; the runner prints the ratio, and runs_per_minute is what one
// core plays (`casework explore --jobs N` runs N of them at once). An older build's runs per minute cannot
// be measured in this run: scripts/explore-speed.sh plays the two builds' `casework explore --jobs 1` side
// by side (docs/engine.md).
// ExploreFrame: the same explorer run against a replay of the timeline it recorded, for as many frames:
// the same game, frame by frame, so the ratio is what the bot's looks and the progress check add to a
// frame.
#include "casework/engine/store/MemoryPrefsStore.h"
#include "casework/loader/Game.h"
#include "tool/Explorer.h"
#include "tool/PlaySession.h"
#include "tool/Timeline.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

using namespace casework;

std::unique_ptr<Game> demo() {
    LoadErrors errors;
    return Game::open(CASEWORK_SOURCE_DIR "/examples/demo/game.json", errors);
}

void BM_ExploreRun(benchmark::State& state) {
    const std::unique_ptr<Game> game = demo();
    ExploreOptions options;
    int index = 0;
    std::uint64_t frames = 0;
    // Timed here, since a rate counter would be shown per second.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        frames += exploreRun(*game, options, index++).frames;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.counters["frames_per_run"] = benchmark::Counter(static_cast<double>(frames) / index);
    state.counters["runs_per_minute"] = benchmark::Counter(60.0 * index / took.count());
}
BENCHMARK(BM_ExploreRun)->Unit(benchmark::kMillisecond);

void BM_ExploreRun_baseline(benchmark::State& state) {
    const std::unique_ptr<Game> game = demo();
    std::ifstream in(CASEWORK_SOURCE_DIR "/examples/demo/walkthrough.timeline");
    std::stringstream text;
    text << in.rdbuf();
    Timeline timeline;
    std::vector<std::string> errors;
    timeline.parse(text.str(), "walkthrough", game->settings().frameTime, errors);
    for (auto _ : state) {
        MemoryPrefsStore store;
        PlaySession::StopRules rules;
        PlaySession session(*game, store, Transcript::Options{}, timeline.entries(), rules);
        while (session.step()) {
        }
        benchmark::DoNotOptimize(session.framesPlayed());
    }
}
BENCHMARK(BM_ExploreRun_baseline)->Unit(benchmark::kMillisecond);

void ExploreFrame(benchmark::State& state) {
    const std::unique_ptr<Game> game = demo();
    const ExploreOptions options;
    std::uint64_t frames = 0;
    for (auto _ : state)
        frames = exploreRun(*game, options, 0).frames;
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames));
}
BENCHMARK(ExploreFrame)->Unit(benchmark::kMillisecond);

void ExploreFrame_baseline(benchmark::State& state) {
    const std::unique_ptr<Game> game = demo();
    const ExploreRun run = exploreRun(*game, ExploreOptions{}, 0);
    Timeline timeline;
    std::vector<std::string> errors;
    timeline.parse(run.timeline, "explore", game->settings().frameTime, errors);
    // The explorer's transcript hears every story moment to count scenes and errors; so does this one.
    Transcript::Options heard;
    std::uint64_t events = 0;
    heard.onEvent = [&events](std::string_view, std::string_view) { ++events; };
    std::uint64_t frames = 0;
    for (auto _ : state) {
        MemoryPrefsStore store;
        PlaySession::StopRules rules;
        rules.frameLimit = run.frames;
        PlaySession session(*game, store, heard, timeline.entries(), rules);
        while (session.step()) {
        }
        frames = session.framesPlayed();
    }
    if (frames != run.frames) state.SkipWithError("the replay did not play as many frames as the run");
    benchmark::DoNotOptimize(events);
}
BENCHMARK(ExploreFrame_baseline)->Unit(benchmark::kMillisecond);

} // namespace
