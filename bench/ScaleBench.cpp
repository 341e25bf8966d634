// Cost against scene size, printed by the runner as the scaling table: a frame, a load, an unload and a mass
// destruction of N objects (1k, 10k, 100k), and the heap each object holds. The scene is N top-level objects
// with an idle script each, beside a fixed busy part: scripts stepping, a camera and a virtual-camera rig.
// A frame should cost the same at any N; the others should cost the same per object.
//
// Also delayed calls: 32k calls due in one frame against calling the same operation directly.
#include "casework/engine/camera/Camera.h"
#include "casework/engine/camera/VirtualCamera.h"
#include "casework/engine/camera/VirtualCameraRig.h"
#include "casework/engine/core/Reflection.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/SceneScript.h"
#include "casework/engine/core/TypeBuilder.h"
#include "casework/engine/core/World.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <string>
#include <vector>

namespace casework::bench {

class Resting : public SceneScript {
    CASEWORK_TYPE(Resting, SceneScript)

public:
    static void describe(TypeBuilder<Resting>&) {}
};
class Stepping : public SceneScript {
    CASEWORK_TYPE(Stepping, SceneScript)

public:
    long long steps = 0;
    long long calls = 0;
    void Count() { ++calls; }
    static void describe(TypeBuilder<Stepping>& t) { t.operation("Count", &Stepping::Count); }

protected:
    void onFixedStep() override { ++steps; }
};
CASEWORK_REGISTER(Resting)
CASEWORK_REGISTER(Stepping)

constexpr float kFrame = 0.02f;

// Scene 0: the busy part and `n` idle roots; scene 1: empty.
struct ScaledWorld {
    World world{WorldSettings{.fixedDeltaTime = kFrame}};
    explicit ScaledWorld(long n) {
        world.setSceneList({"big", "empty"}, [n](World& w, int index, std::string&) {
            if (index == 1) return true;
            for (int i = 0; i < 10; ++i)
                w.createObject("busy").add<Stepping>();
            SceneObject& camera = w.createObject("Main Camera");
            camera.setTag("MainCamera");
            camera.add<Camera>();
            camera.add<VirtualCameraRig>();
            w.createObject("shot").add<VirtualCamera>();
            for (long i = 0; i < n; ++i)
                w.createObject("idle").add<Resting>();
            return true;
        });
    }
    void load(int index) {
        std::string error;
        if (!world.loadSceneNow(index, error)) std::abort();
    }
};

std::size_t heapInUse() {
    return mallinfo2().uordblks;
}

void ScaleFrame(benchmark::State& state) {
    ScaledWorld s(state.range(0));
    s.load(0);
    for (int i = 0; i < 10; ++i)
        s.world.frame(kFrame); // the starts
    for (auto _ : state)
        s.world.frame(kFrame);
}

void ScaleLoad(benchmark::State& state) {
    ScaledWorld s(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        s.load(0);
        bytes = heapInUse() - before;
        state.PauseTiming();
        s.load(1);
        state.ResumeTiming();
    }
    state.counters["bytes_per_object"] = static_cast<double>(bytes) / static_cast<double>(state.range(0));
}

void ScaleUnload(benchmark::State& state) {
    ScaledWorld s(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        s.load(0);
        state.ResumeTiming();
        s.load(1); // the unload of the N roots, then an empty scene
    }
}

// N children of one parent destroyed in one frame.
void ScaleDestroy(benchmark::State& state) {
    ScaledWorld s(0);
    s.load(1);
    for (auto _ : state) {
        state.PauseTiming();
        SceneObject& parent = s.world.createObject("parent");
        std::vector<SceneObject*> children;
        for (long i = 0; i < state.range(0); ++i)
            children.push_back(&s.world.createObject("child", &parent));
        s.world.frame(kFrame);
        state.ResumeTiming();
        for (SceneObject* c : children)
            s.world.destroy(*c);
        s.world.frame(kFrame);
        state.PauseTiming();
        s.world.destroy(parent);
        s.world.frame(kFrame);
        state.ResumeTiming();
    }
}

BENCHMARK(ScaleFrame)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(ScaleLoad)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(ScaleUnload)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(ScaleDestroy)->Arg(1000)->Arg(10000)->Arg(100000);

// 32k delayed calls due in the same frame, spread over 1,000 scripts, against calling the operation directly
// on the same scripts in the same order.
struct Callers {
    World world{WorldSettings{.fixedDeltaTime = kFrame}};
    std::vector<Stepping*> scripts;
    const OpInfo* op = nullptr;
    Callers() {
        for (int i = 0; i < 1000; ++i)
            scripts.push_back(world.createObject("caller").add<Stepping>());
        op = Stepping::staticType().findOperation("Count");
        world.frame(kFrame);
    }
};

void DelayedCalls(benchmark::State& state) {
    Callers c;
    for (auto _ : state) {
        state.PauseTiming();
        for (long i = 0; i < state.range(0); ++i)
            c.scripts[static_cast<std::size_t>(i) % c.scripts.size()]->invoke("Count", 0.0f);
        state.ResumeTiming();
        c.world.frame(kFrame);
    }
}
void DelayedCalls_baseline(benchmark::State& state) {
    Callers c;
    for (auto _ : state) {
        for (long i = 0; i < state.range(0); ++i)
            c.op->call(c.scripts[static_cast<std::size_t>(i) % c.scripts.size()], OpArg{});
        c.world.frame(kFrame);
    }
}
BENCHMARK(DelayedCalls)->Arg(32768);
BENCHMARK(DelayedCalls_baseline)->Arg(32768);

} // namespace casework::bench
