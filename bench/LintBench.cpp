// `casework check` with findings against loading the same game (open, then build every scene into a
// world): a game of 100 scenes of 1,000 objects each, and one scene whose bindings name 2,000 or 20,000
// dialogues that do not exist (the ratio stays the same when findings grow tenfold: linear time).
// CheckPeak runs the tool itself on a game of N scenes of 1,000 objects (bench/GeneratedGame.h) and
// reports its peak resident memory against the bytes of the game's files.
#include "GeneratedGame.h"
#include "casework/engine/core/World.h"
#include "casework/lint/Linter.h"
#include "casework/loader/Game.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <unistd.h>

extern char** environ;

namespace {

using namespace casework;
using bench::GameFolder;

const GameFolder& folder(int dangling) {
    static GameFolder big("lint-big", 100, 1000, 0);
    static GameFolder few("lint-2000", 1, 20002, 2000);
    static GameFolder many("lint-20000", 1, 20002, 20000);
    return dangling == 0 ? big : dangling == 2000 ? few : many;
}

std::unique_ptr<Game> open(benchmark::State& state, int dangling) {
    LoadErrors errors;
    auto game = Game::open(folder(dangling).manifest(), errors);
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

// Runs `casework check MANIFEST` (its output to /dev/null) through casework-peak, which reads its peak
// resident memory (ru_maxrss: the executable and its libraries included) and CPU seconds into `out`
// ("PEAK_KIB SECONDS"); false when it could not run or failed.
bool runCheck(const std::filesystem::path& manifest, const std::filesystem::path& out, double& peakKib,
              double& seconds) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string game = manifest.string(), report = out.string();
    char* argv[] = {const_cast<char*>(CASEWORK_PEAK), const_cast<char*>(report.c_str()),
                    const_cast<char*>(CASEWORK_TOOL), const_cast<char*>("check"),
                    const_cast<char*>(game.c_str()),  nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, CASEWORK_PEAK, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    std::ifstream in(out);
    return static_cast<bool>(in >> peakKib >> seconds);
}

// The tool's `check` on N levels of 1,000 objects: its time is the child's CPU time; "peak_over_source"
// is its peak resident memory over the bytes of the game's files.
void CheckPeak(benchmark::State& state) {
    const int scenes = static_cast<int>(state.range(0));
    const GameFolder game("check-" + std::to_string(scenes), scenes, 1000, 5);
    const std::filesystem::path report = game.manifest().parent_path() / "peak.txt";
    double peak = 0;
    for (auto _ : state) {
        double kib = 0, seconds = 0;
        if (!runCheck(game.manifest(), report, kib, seconds))
            return state.SkipWithError("casework check did not run");
        state.SetIterationTime(seconds);
        peak = kib * 1024;
    }
    std::filesystem::remove(report);
    const auto source = static_cast<double>(game.sourceBytes());
    state.counters["peak_bytes"] = peak;
    state.counters["source_bytes"] = source;
    state.counters["peak_over_source"] = peak / source;
}
BENCHMARK(CheckPeak)->Arg(20)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
