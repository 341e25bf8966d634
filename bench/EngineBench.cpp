// The engine's hot paths against plain C++ doing the same work.
#include "casework/engine/core/FrameTask.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/SceneScript.h"
#include "casework/engine/core/Signal.h"
#include "casework/engine/core/TaskScheduler.h"
#include "casework/engine/core/TypeBuilder.h"
#include "casework/engine/core/World.h"
#include "casework/host/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

CASEWORK_COUNT_ALLOCATIONS()

namespace casework::bench {

// Three script types with a fixed step, so the dispatch is truly polymorphic, and one without.
class StepA : public SceneScript {
    CASEWORK_TYPE(StepA, SceneScript)

public:
    long long ticks = 0;
    void onFixedStep() override { ticks += 1; }
    static void describe(TypeBuilder<StepA>&) {}
};
class StepB : public StepA {
    CASEWORK_TYPE(StepB, StepA)

public:
    void onFixedStep() override { ticks += 2; }
    static void describe(TypeBuilder<StepB>&) {}
};
class StepC : public StepA {
    CASEWORK_TYPE(StepC, StepA)

public:
    void onFixedStep() override { ticks += 3; }
    static void describe(TypeBuilder<StepC>&) {}
};
class Idle : public SceneScript {
    CASEWORK_TYPE(Idle, SceneScript)

public:
    static void describe(TypeBuilder<Idle>&) {}
};
CASEWORK_REGISTER(StepA)
CASEWORK_REGISTER(StepB)
CASEWORK_REGISTER(StepC)
CASEWORK_REGISTER(Idle)

struct Scene {
    std::unique_ptr<World> world = std::make_unique<World>(WorldSettings{.fixedDeltaTime = 0.02f});
    std::vector<StepA*> stepping;

    Scene(int scripts, int withFixedStep) {
        for (int i = 0; i < scripts; ++i) {
            SceneObject& o = world->createObject("o");
            if (i % (scripts / withFixedStep) != 0) {
                o.add<Idle>();
                continue;
            }
            StepA* s = i % 3 == 0   ? o.add<StepA>()
                       : i % 3 == 1 ? o.add<StepB>()
                                    : static_cast<StepA*>(o.add<StepC>());
            stepping.push_back(s);
        }
        world->frame(0.02f); // run the starts
    }
    long long total() const {
        long long t = 0;
        for (StepA* s : stepping)
            t += s->ticks;
        return t;
    }
};

// Both sides step the same scripts of one scene: where the allocator puts the scripts alone moved a plain
// loop over them by 16% between two scenes of the same size.
Scene& dispatchScene(int scripts) {
    static std::map<int, std::unique_ptr<Scene>> scenes;
    std::unique_ptr<Scene>& scene = scenes[scripts];
    if (!scene) scene = std::make_unique<Scene>(scripts, scripts);
    return *scene;
}

void FixedStepDispatch(benchmark::State& state) {
    Scene& scene = dispatchScene(static_cast<int>(state.range(0)));
    for (auto _ : state)
        scene.world->frame(0.02f);
    benchmark::DoNotOptimize(scene.total());
}
void FixedStepDispatch_baseline(benchmark::State& state) {
    Scene& scene = dispatchScene(static_cast<int>(state.range(0)));
    for (auto _ : state)
        for (StepA* s : scene.stepping)
            s->onFixedStep();
    benchmark::DoNotOptimize(scene.total());
}
BENCHMARK(FixedStepDispatch)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(FixedStepDispatch_baseline)->Arg(1000)->Arg(10000)->Arg(100000);

// Idle scripts (no frame or fixed-step work) should cost a frame nothing: the same world's frames with 1,000
// stepping scripts and N idle ones against the world with the stepping ones alone.
void IdleScripts(benchmark::State& state) {
    Scene scene(1000 + static_cast<int>(state.range(0)), 1000);
    for (auto _ : state)
        scene.world->frame(0.02f);
    benchmark::DoNotOptimize(scene.total());
}
void IdleScripts_baseline(benchmark::State& state) {
    Scene scene(1000, 1000);
    for (auto _ : state)
        scene.world->frame(0.02f);
    benchmark::DoNotOptimize(scene.total());
}
BENCHMARK(IdleScripts)->Arg(9000);
BENCHMARK(IdleScripts_baseline)->Arg(9000);

// Signals to scripts, as scenes subscribe them, against calling the same scripts' handlers through a list
// of std::function.
class Listener : public SceneScript {
    CASEWORK_TYPE(Listener, SceneScript)

public:
    long long hits = 0;
    void Hit() { ++hits; }
    static void describe(TypeBuilder<Listener>&) {}
};
CASEWORK_REGISTER(Listener)

struct Listeners {
    World world;
    std::vector<Listener*> scripts;
    explicit Listeners(std::int64_t n) {
        for (std::int64_t i = 0; i < n; ++i)
            scripts.push_back(world.createObject("listener").add<Listener>());
    }
};

void SignalRaise(benchmark::State& state) {
    Listeners l(state.range(0));
    Signal<> signal;
    for (Listener* s : l.scripts)
        signal.subscribe<&Listener::Hit>(s);
    for (auto _ : state)
        signal.raise();
    benchmark::DoNotOptimize(l.scripts.front()->hits);
}
void SignalRaise_baseline(benchmark::State& state) {
    Listeners l(state.range(0));
    std::vector<std::function<void()>> handlers;
    for (Listener* s : l.scripts)
        handlers.push_back([s] { s->Hit(); });
    for (auto _ : state)
        for (auto& h : handlers)
            h();
    benchmark::DoNotOptimize(l.scripts.front()->hits);
}
BENCHMARK(SignalRaise)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(SignalRaise_baseline)->Arg(1)->Arg(8)->Arg(64);

class Waiter : public SceneScript {
    CASEWORK_TYPE(Waiter, SceneScript)

public:
    long long resumes = 0;
    FrameTask loop() {
        for (;;) {
            ++resumes;
            co_await waitForFixedStep();
        }
    }
    static void describe(TypeBuilder<Waiter>&) {}
};
CASEWORK_REGISTER(Waiter)

void TaskResume(benchmark::State& state) {
    World world(WorldSettings{.fixedDeltaTime = 0.02f});
    Waiter& w = *world.createObject("w").add<Waiter>();
    for (int i = 0; i < 1000; ++i)
        w.startTask(w.loop());
    for (auto _ : state)
        world.scheduler().resumeAfterFixedStep();
    benchmark::DoNotOptimize(w.resumes);
}
void TaskResume_baseline(benchmark::State& state) {
    long long resumes = 0;
    std::vector<std::function<void()>> calls(1000, [&resumes] { ++resumes; });
    for (auto _ : state)
        for (auto& c : calls)
            c();
    benchmark::DoNotOptimize(resumes);
}
BENCHMARK(TaskResume);
BENCHMARK(TaskResume_baseline);

// Steady state: scripts stepping, a task waiting on fixed steps, a task waiting on real time, a signal
// raised every frame. Reports heap allocations per frame (expected 0).
class Busy : public SceneScript {
    CASEWORK_TYPE(Busy, SceneScript)

public:
    Signal<int> pulse;
    long long seen = 0;
    void Seen(int v) { seen += v; }
    void onFrame() override { pulse.raise(1); }
    FrameTask realLoop() {
        for (;;)
            co_await waitRealSeconds(0.05f);
    }
    static void describe(TypeBuilder<Busy>&) {}
};
CASEWORK_REGISTER(Busy)

void SteadyStateFrame(benchmark::State& state) {
    Scene scene(1000, 100);
    Busy& b = *scene.world->createObject("busy").add<Busy>();
    b.pulse.subscribe<&Busy::Seen>(&b);
    Waiter& w = *scene.world->createObject("w").add<Waiter>();
    w.startTask(w.loop());
    b.startTask(b.realLoop());
    for (int i = 0; i < 10; ++i)
        scene.world->frame(0.02f); // warm up
    const auto before = allocationCount();
    long long frames = 0;
    for (auto _ : state) {
        scene.world->frame(0.02f);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocationCount() - before) / static_cast<double>(frames);
    benchmark::DoNotOptimize(b.seen);
}
BENCHMARK(SteadyStateFrame);

} // namespace casework::bench
