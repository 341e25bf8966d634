// Loading a generated scene of 10,000 objects (parse, compose, check and build into a world) against
// parsing the same JSON with nlohmann alone; the runner prints the ratio. Counters: heap bytes held after
// the load (the world and the game's files) and allocations per load. ScaleOpen/N: the same load of a
// scene of N roots in part files of 10,000 (bench/GeneratedGame.h), which the runner shows per root.
#include "GeneratedGame.h"
#include "casework/engine/core/World.h"
#include "casework/host/AllocationCounter.h"
#include "casework/loader/Game.h"
#include "casework/loader/SourceFiles.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include <malloc.h>

#include <unistd.h>

namespace {

using namespace casework;

// 1,000 panels of 9 objects plus a root: texts, images, buttons with bindings, references by id.
std::string generatedScene() {
    Json objects = Json::array();
    Json root = {{"name", "Root"},
                 {"id", "root"},
                 {"components", Json::array({{{"type", "UiRect"}, {"size", {1080, 1920}}}})}};
    Json panels = Json::array();
    for (int p = 0; p < 1111; ++p) {
        Json children = Json::array();
        for (int c = 0; c < 8; ++c) {
            const std::string id = "o" + std::to_string(p) + "_" + std::to_string(c);
            children.push_back(
                {{"name", "Item"},
                 {"id", id},
                 {"position", {c * 10.0, p * 2.0, 0}},
                 {"rotation", {{"euler", {0, 0, c * 5.0}}}},
                 {"components", Json::array({{{"type", "UiText"}, {"text", "Item " + id}},
                                             {{"type", "UiImage"}, {"color", "#ff8800ff"}},
                                             {{"type", "UiButton"},
                                              {"onClick", Json::array({{{"target", "p" + std::to_string(p)},
                                                                        {"call", "SetActive"},
                                                                        {"arg", false}}})}}})}});
        }
        panels.push_back({{"name", "Panel"}, {"id", "p" + std::to_string(p)}, {"children", children}});
    }
    root["children"] = panels;
    objects.push_back(root);
    return Json({{"name", "Big"}, {"objects", objects}}).dump();
}

struct BigGame {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("casework-bench-" + std::to_string(::getpid()));
    std::string scene = generatedScene();
    BigGame() {
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "scene.json") << scene;
        std::ofstream(dir / "game.json") << R"({"name": "Bench", "scenes": ["scene.json"]})";
    }
    ~BigGame() { std::filesystem::remove_all(dir); }
};

BigGame& bigGame() {
    static BigGame game;
    return game;
}

std::size_t heapInUse() {
    return mallinfo2().uordblks;
}

// The baseline: nlohmann parsing the same text into a document.
void LoadScene_baseline(benchmark::State& state) {
    const std::string& text = bigGame().scene;
    const auto allocsBefore = allocationCount();
    std::size_t heap = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        Json j = Json::parse(text);
        heap = heapInUse() - before;
        benchmark::DoNotOptimize(j);
    }
    state.counters["allocs_per_load"] =
        static_cast<double>(allocationCount() - allocsBefore) / static_cast<double>(state.iterations());
    state.counters["heap_bytes"] = static_cast<double>(heap);
    state.counters["json_bytes"] = static_cast<double>(text.size());
}

// Open (read, compose, check every value) and build into a world; the world's teardown is not timed.
void LoadScene(benchmark::State& state) {
    const auto allocsBefore = allocationCount();
    std::size_t heap = 0, objects = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        LoadErrors errors;
        auto game = Game::open(bigGame().dir / "game.json", errors);
        if (!game) {
            state.SkipWithError(errors.list().front().text().c_str());
            return;
        }
        auto world = std::make_unique<World>(game->settings().world);
        game->attach(*world);
        std::string error;
        if (!world->loadSceneNow(0, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        heap = heapInUse() - before;
        objects = game->scene(0).objects.size();
        state.PauseTiming();
        world.reset();
        game.reset();
        state.ResumeTiming();
    }
    state.counters["allocs_per_load"] =
        static_cast<double>(allocationCount() - allocsBefore) / static_cast<double>(state.iterations());
    state.counters["heap_bytes"] = static_cast<double>(heap);
    state.counters["objects"] = static_cast<double>(objects);
}

BENCHMARK(LoadScene_baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadScene)->Unit(benchmark::kMillisecond);

// Open and build a scene of N roots; the teardown is not timed.
void ScaleOpen(benchmark::State& state) {
    const bench::GameFolder folder("roots-" + std::to_string(state.range(0)),
                                   static_cast<int>(state.range(0)));
    for (auto _ : state) {
        LoadErrors errors;
        auto game = Game::open(folder.manifest(), errors);
        if (!game) return state.SkipWithError(errors.list().front().text().c_str());
        auto world = std::make_unique<World>(game->settings().world);
        game->attach(*world);
        std::string error;
        if (!world->loadSceneNow(0, error)) return state.SkipWithError(error.c_str());
        state.PauseTiming();
        world.reset();
        game.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(ScaleOpen)->Arg(10000)->Arg(40000)->Arg(160000);

} // namespace
