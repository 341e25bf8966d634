// One run of the explorer on the demo (a bot playing up to a soft-lock or the run's end) against one play
// of the demo's walkthrough by the player; the runner prints the ratio. Runs per second on one core are
// 1 / the run's time; `casework explore --jobs N` runs N of them at once.
#include "casework/engine/store/MemoryPrefsStore.h"
#include "casework/loader/Game.h"
#include "tool/Explorer.h"
#include "tool/PlaySession.h"
#include "tool/Timeline.h"

#include <benchmark/benchmark.h>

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
    for (auto _ : state)
        frames += exploreRun(*game, options, index++).frames;
    state.counters["frames_per_run"] = benchmark::Counter(static_cast<double>(frames) / index);
    state.counters["runs_per_second"] =
        benchmark::Counter(static_cast<double>(index), benchmark::Counter::kIsRate);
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

} // namespace
