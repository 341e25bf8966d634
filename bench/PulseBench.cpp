// The pulse game over 10 minutes of game time at 8x speed: cost per fixed step against an empty world
// running the same frames (the baseline of the same run), and the most trace objects alive at once (the
// trace is created and destroyed continuously, so the count must stay bounded).
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/World.h"
#include "casework/engine/ui/UiImage.h"
#include "casework/engine/ui/UiRect.h"
#include "casework/minigames/Pulse.h"
#include "casework/scenario/InputManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

using namespace casework;

constexpr float kStep = 0.02f;
constexpr float kTimeScale = 8.0f;
constexpr int kFixedSteps = static_cast<int>(600.0f / kStep); // 10 minutes of game time
constexpr int kFrames = static_cast<int>(kFixedSteps / kTimeScale);

WorldSettings settings() {
    return WorldSettings{.fixedDeltaTime = kStep, .maxFixedStepsPerFrame = 8, .seed = 11};
}

Curve curve(std::initializer_list<std::pair<float, float>> keys) {
    Curve c;
    for (auto [t, v] : keys)
        c.keys.push_back({t, v, 0.0f, 0.0f});
    return c;
}

UiImage* imageTemplate(World& world, const char* name) {
    SceneObject& t = world.createTemplate(name);
    t.add<UiRect>();
    return t.add<UiImage>();
}

/// A pulse game on its own panel, fast enough to create and destroy a pulse every few fixed steps.
SceneObject& buildGame(World& world) {
    auto* input = world.createObject("Input").add<InputManager>();
    SceneObject& panel = world.createObject("Panel");
    panel.add<UiRect>();
    auto marker = [&](const char* name, float x) {
        auto* r = world.createObject(name).add<UiRect>();
        r->object().setLocalPosition({x, 0, 0});
        return Ref<UiRect>(r);
    };
    SceneObject& host = world.createObject("Game");
    host.setActive(false);
    auto* g = host.add<Pulse>();
    g->InputManager = Ref<InputManager>(input);
    g->TapLine = marker("Tap", 0);
    g->StartPosition = marker("Start", 10);
    g->EndPosition = marker("End", -10);
    g->PanelPulse = Ref<UiRect>(panel.get<UiRect>());
    g->Speed = 20.0f;
    g->MultiplicationPosition = 1.0f;
    g->MultiplicationScale = 1.0f;
    g->QuantityPulses = 1000000;
    g->minTimeCreate = 0.2f;
    g->maxTimeCreate = 0.6f;
    g->PointSprite = Ref<UiImage>(imageTemplate(world, "Point"));
    g->LineSprite = Ref<UiImage>(imageTemplate(world, "Segment"));
    g->Background = Ref<UiImage>(imageTemplate(world, "Background"));
    g->Line = curve({{0, 0}, {0.5f, 0}, {1, 0}});
    g->PulsesPaterns = {curve({{0, 0}, {0.25f, 1}, {0.5f, -0.5f}, {1, 0}}),
                        curve({{0, 0}, {0.5f, 2}, {1, 0}})};
    host.setActive(true);
    return panel;
}

/// Runs the 10 minutes; `panel` (when given) is watched for its most children alive at once.
std::uint64_t run(World& world, const SceneObject* panel, std::size_t* most) {
    world.setTimeScale(kTimeScale);
    for (int i = 0; i < kFrames; ++i) {
        world.frame(kStep);
        if (panel && most) *most = std::max(*most, panel->childCount());
    }
    return world.frameCount();
}

void reportPerStep(benchmark::State& state) {
    // Seconds per fixed step, printed with an SI prefix (n, u).
    state.counters["s_per_fixed_step"] =
        benchmark::Counter(static_cast<double>(kFixedSteps),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/// The same 10 minutes of frames and fixed steps in a world without scripts.
void PulseTenMinutes_baseline(benchmark::State& state) {
    for (auto _ : state) {
        World world(settings());
        benchmark::DoNotOptimize(run(world, nullptr, nullptr));
    }
    reportPerStep(state);
}
BENCHMARK(PulseTenMinutes_baseline)->Unit(benchmark::kMillisecond)->Iterations(3);

/// The pulse game, untapped: a pulse enters and one leaves every few fixed steps for 10 minutes.
void PulseTenMinutes(benchmark::State& state) {
    std::size_t most = 0, last = 0;
    for (auto _ : state) {
        World world(settings());
        SceneObject& panel = buildGame(world);
        benchmark::DoNotOptimize(run(world, &panel, &most));
        last = panel.childCount();
    }
    reportPerStep(state);
    state.counters["live_objects"] = static_cast<double>(most);
    state.counters["final_live_objects"] = static_cast<double>(last);
}
BENCHMARK(PulseTenMinutes)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
