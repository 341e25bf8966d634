// The demo's walkthrough as written, most lines waiting for the game ("until ..."), against the same run
// with every action at the frame it ran in (`@fN`, read from the first run's trace) and no waits: what the
// waits cost, asked before every frame.
#include "casework/engine/store/MemoryPrefsStore.h"
#include "casework/loader/Game.h"
#include "tool/PlaySession.h"
#include "tool/Timeline.h"

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace {

using namespace casework;

struct Walkthrough {
    std::unique_ptr<Game> game;
    std::string text;
};

Walkthrough demoWalkthrough() {
    LoadErrors errors;
    Walkthrough w;
    w.game = Game::open(CASEWORK_SOURCE_DIR "/examples/demo/game.json", errors);
    std::ifstream in(CASEWORK_SOURCE_DIR "/examples/demo/walkthrough.timeline");
    std::stringstream text;
    text << in.rdbuf();
    w.text = text.str();
    return w;
}

// Plays `timeline` to its end; the frames played.
std::uint64_t play(const Game& game, const Timeline& timeline, Transcript::Options options = {}) {
    MemoryPrefsStore store;
    PlaySession::StopRules rules;
    PlaySession session(game, store, std::move(options), timeline.entries(), rules);
    while (session.step()) {
    }
    return session.framesPlayed();
}

Timeline parsed(const Game& game, const std::string& text) {
    Timeline timeline;
    std::vector<std::string> errors;
    timeline.parse(text, "walkthrough", game.settings().frameTime, errors);
    return timeline;
}

// The actions of a traced run ("[f25 t=0.500 r=0.500] input: tap TapOverlay") as "@f25 tap TapOverlay",
// leaving out the waits.
std::string frameNumbered(const Game& game, const Timeline& walkthrough) {
    std::string out;
    Transcript::Options traced;
    traced.trace = true;
    traced.onLine = [&out](const std::string& line) {
        const std::size_t input = line.find("] input: ");
        if (line.rfind("[f", 0) != 0 || input == std::string::npos) return;
        const std::string action = line.substr(input + 9);
        if (action.rfind("until ", 0) == 0) return;
        out += fmt::format("@f{} {}\n", line.substr(2, line.find(' ') - 2), action);
    };
    play(game, walkthrough, traced);
    return out;
}

void WalkthroughUntil(benchmark::State& state) {
    const Walkthrough w = demoWalkthrough();
    const Timeline timeline = parsed(*w.game, w.text);
    std::uint64_t frames = 0;
    for (auto _ : state)
        frames = play(*w.game, timeline);
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames));
}
BENCHMARK(WalkthroughUntil)->Unit(benchmark::kMillisecond);

void WalkthroughUntil_baseline(benchmark::State& state) {
    const Walkthrough w = demoWalkthrough();
    const Timeline numbered = parsed(*w.game, frameNumbered(*w.game, parsed(*w.game, w.text)));
    // The same run: the same transcript, line for line, but for the lines that say a wait is over.
    std::string expected, got;
    auto into = [](std::string& out) {
        Transcript::Options options;
        options.onLine = [&out](const std::string& line) {
            if (line.find("] until: ") == std::string::npos) out += line + "\n";
        };
        return options;
    };
    play(*w.game, parsed(*w.game, w.text), into(expected));
    play(*w.game, numbered, into(got));
    if (got != expected) state.SkipWithError("the frame-numbered walkthrough did not play the same run");
    for (auto _ : state)
        benchmark::DoNotOptimize(play(*w.game, numbered));
}
BENCHMARK(WalkthroughUntil_baseline)->Unit(benchmark::kMillisecond);

} // namespace
