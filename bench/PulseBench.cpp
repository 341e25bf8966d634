// The pulse game over 10 minutes of game time at 8x speed: cost per fixed step against plain code moving
// as many points over the same frames of an empty world (the baseline of the same run), and the most trace
// objects alive at once (the trace is created and destroyed continuously, so the count must stay bounded).
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/World.h"
#include "casework/engine/math/MathUtil.h"
#include "casework/engine/ui/UiImage.h"
#include "casework/engine/ui/UiRect.h"
#include "casework/minigames/Pulse.h"
#include "casework/scenario/InputManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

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

/// The game's moving nodes (points, lines, backgrounds) averaged over its frames, measured by playing it.
std::size_t meanMoving() {
    static const std::size_t mean = [] {
        World world(settings());
        SceneObject& panel = buildGame(world);
        world.setTimeScale(kTimeScale);
        double sum = 0;
        for (int i = 0; i < kFrames; ++i) {
            world.frame(kStep);
            sum += static_cast<double>(panel.childCount());
        }
        return static_cast<std::size_t>(sum / kFrames + 0.5);
    }();
    return mean;
}

/// The same 10 minutes of frames in a world without scripts, and at each fixed step as many points as the
/// game moves stepped towards the exit the way it steps them, each put back at the start once out.
void PulseTenMinutes_baseline(benchmark::State& state) {
    const float step = 20.0f * kStep;
    for (auto _ : state) {
        World world(settings());
        std::vector<glm::vec3> points(meanMoving());
        for (std::size_t i = 0; i < points.size(); ++i)
            points[i] = {10.0f - 20.0f * static_cast<float>(i) / static_cast<float>(points.size()), 0, 0};
        world.setTimeScale(kTimeScale);
        for (int f = 0; f < kFrames; ++f) {
            world.frame(kStep);
            for (int s = 0; s < kFixedSteps / kFrames; ++s)
                for (glm::vec3& p : points) {
                    p = math::moveTowards(p, {-10.0f, p.y, 0.0f}, step);
                    if (p.x <= -10.0f) p.x = 10.0f;
                }
        }
        benchmark::DoNotOptimize(points.data());
    }
    state.counters["points"] = static_cast<double>(meanMoving());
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
