// The progress store's cost in the frame that starts a level, the frame that writes the most: the demo's
// Level1 and Level2 started by turns in one world, so that each start changes all four values it writes
// (saveScene, AddLevelCount, LevelTry, CurretIndexScene) and commits them together at the end of the
// frame. Timed: that frame alone, with the SQLite file store against the same frame with the store in
// memory (the baseline). Counters: the 99th percentile and the worst of those frames in the run (the
// goal is under a millisecond; on a busy machine the worst is mostly the scheduler's) and the writes per
// frame.
#include "casework/engine/core/World.h"
#include "casework/engine/services/AdsSdk.h"
#include "casework/engine/store/MemoryPrefsStore.h"
#include "casework/engine/store/SqlitePrefsStore.h"
#include "casework/host/HostSetup.h"
#include "casework/loader/Game.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#ifndef CASEWORK_SOURCE_DIR
#error "CASEWORK_SOURCE_DIR names the source folder (the demo game is played from there)"
#endif

namespace {

using namespace casework;

// Counts the writes the frame makes, so the figure says what it measured.
int writesSeen = 0;

void levelStartFrames(benchmark::State& state, PrefsStore& store) {
    LoadErrors errors;
    const std::unique_ptr<Game> game = Game::open(CASEWORK_SOURCE_DIR "/examples/demo/game.json", errors);
    if (!game) {
        state.SkipWithError(errors.list().front().text().c_str());
        return;
    }
    AdsSettings ads = game->settings().ads;
    auto world = std::make_unique<World>(game->settings().world);
    world->setService<AdsSettings>(&ads);
    world->setPrefs(&store);
    const auto services = HostSetup::installAll(*world);
    game->attach(*world);
    store.setWriteObserver([](std::string_view, const PrefsValue&, std::string_view) { ++writesSeen; });

    std::vector<double> frames;
    frames.reserve(1 << 20);
    int level = 1;
    writesSeen = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string error;
        if (!world->loadSceneNow(level, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        level = 3 - level;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        world->frame(game->settings().frameTime);
        frames.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(frames.begin(), frames.end());
    auto percentile = [&](double p) {
        return frames[static_cast<std::size_t>(p * (frames.size() - 1))] * 1e3;
    };
    state.counters["p99_frame_ms"] = percentile(0.99);
    state.counters["p999_frame_ms"] = percentile(0.999);
    state.counters["worst_frame_ms"] = frames.back() * 1e3;
    state.counters["frames_over_1ms"] =
        static_cast<double>(frames.end() - std::upper_bound(frames.begin(), frames.end(), 1e-3));
    state.counters["writes_per_frame"] =
        static_cast<double>(writesSeen) / static_cast<double>(state.iterations());
    store.setWriteObserver({});
    world.reset();
}

void LevelStartFrame_baseline(benchmark::State& state) {
    MemoryPrefsStore store;
    levelStartFrames(state, store);
}

void LevelStartFrame(benchmark::State& state) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("casework-bench-store-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        std::string error;
        const std::unique_ptr<SqlitePrefsStore> store = SqlitePrefsStore::open(dir / "demo.prefs", error);
        if (!store) {
            state.SkipWithError(error.c_str());
            return;
        }
        levelStartFrames(state, *store);
    }
    std::filesystem::remove_all(dir);
}

BENCHMARK(LevelStartFrame_baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(LevelStartFrame)->Unit(benchmark::kMicrosecond);

} // namespace
