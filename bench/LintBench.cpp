// `casework check` with findings against loading the same game (open, then build every scene into a
// world): a game of 100 scenes of 1,000 objects each, and one scene whose bindings name 2,000 or 20,000
// dialogues that do not exist (the ratio stays the same when findings grow tenfold: linear time).
#include "casework/engine/core/World.h"
#include "casework/lint/Linter.h"
#include "casework/loader/Game.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

using namespace casework;

// A level of `objects` objects: a runner with a chain of entries (one next id misspelt), a dialogue manager
// with dialogues, and buttons whose bindings start dialogues, `dangling` of them by an id nothing defines.
Json level(const std::string& name, int objects, int dangling) {
    constexpr int kDialogues = 100;
    Json entries = Json::array();
    for (int e = 0; e < kDialogues; ++e)
        entries.push_back({{"id", "e" + std::to_string(e)},
                           {"NextEventsID", e == 50 ? "e5l" : "e" + std::to_string(e + 1)},
                           {"KivoEvents", Json::array({{{"target", "dialogs"},
                                                        {"call", "DialogManager.StartDialog"},
                                                        {"arg", "d" + std::to_string(e)}}})}});
    Json dialogs = Json::array();
    for (int d = 0; d < kDialogues; ++d)
        dialogs.push_back(
            {{"id", "d" + std::to_string(d)},
             {"ExecutorId", "butler"},
             {"LastDiologue", d + 1 == kDialogues},
             {"Speechs", Json::array({{{"Text", "Line " + std::to_string(d)}, {"AudioLink", false}}})}});
    Json list = Json::array(
        {{{"name", "Runner"},
          {"components",
           Json::array({{{"type", "EventsSystem"},
                         {"ScenarioIndex", "main"},
                         {"Scenarios", Json::array({{{"id", "main"}, {"EventsSettings", entries}}})}}})}},
         {{"name", "Dialogs"},
          {"id", "dialogs"},
          {"components", Json::array({{{"type", "DialogManager"},
                                       {"Executors", Json::array({{{"id", "butler"}}})},
                                       {"Dialogs", dialogs}}})}}});
    for (int o = 2; o < objects; ++o) {
        const bool bad = o - 2 < dangling;
        const std::string id = bad ? "x" + std::to_string(o) : "d" + std::to_string(o % kDialogues);
        list.push_back(
            {{"name", "Button"},
             {"components", Json::array({{{"type", "UiText"}, {"text", "Ask " + std::to_string(o)}},
                                         {{"type", "UiButton"},
                                          {"onClick", Json::array({{{"target", "dialogs"},
                                                                    {"call", "DialogManager.StartDialog"},
                                                                    {"arg", id}}})}}})}});
    }
    return {{"name", name}, {"objects", list}};
}

struct GameFolder {
    std::filesystem::path dir;
    GameFolder(const std::string& tag, int scenes, int objects, int dangling)
        : dir(std::filesystem::temp_directory_path() /
              ("casework-lint-bench-" + tag + "-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(dir);
        Json names = Json::array();
        for (int s = 0; s < scenes; ++s) {
            const std::string file = "s" + std::to_string(s) + ".json";
            std::ofstream(dir / file) << level("S" + std::to_string(s), objects, dangling).dump();
            names.push_back(file);
        }
        std::ofstream(dir / "game.json") << Json({{"name", "Bench"}, {"scenes", names}}).dump();
    }
    ~GameFolder() { std::filesystem::remove_all(dir); }
};

const GameFolder& folder(int dangling) {
    static GameFolder big("big", 100, 1000, 0);
    static GameFolder few("2000", 1, 20002, 2000);
    static GameFolder many("20000", 1, 20002, 20000);
    return dangling == 0 ? big : dangling == 2000 ? few : many;
}

std::unique_ptr<Game> open(benchmark::State& state, int dangling) {
    LoadErrors errors;
    auto game = Game::open(folder(dangling).dir / "game.json", errors);
    if (!game) state.SkipWithError(errors.list().front().text().c_str());
    return game;
}

// The baseline: open the game and build every scene, as a run does scene by scene.
void Check_baseline(benchmark::State& state) {
    for (auto _ : state) {
        auto game = open(state, static_cast<int>(state.range(0)));
        if (!game) return;
        for (int s = 0; s < static_cast<int>(game->sceneNames().size()); ++s) {
            World world(game->settings().world);
            game->attach(world);
            std::string error;
            if (!world.loadSceneNow(s, error)) return state.SkipWithError(error.c_str());
        }
    }
}

// `casework check`: open the game and lint it.
void Check(benchmark::State& state) {
    std::size_t findings = 0;
    for (auto _ : state) {
        auto game = open(state, static_cast<int>(state.range(0)));
        if (!game) return;
        findings = Linter(*game).run().size();
    }
    state.counters["findings"] = static_cast<double>(findings);
}

BENCHMARK(Check_baseline)->Arg(0)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(Check)->Arg(0)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
