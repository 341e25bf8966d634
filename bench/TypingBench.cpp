// Typing a speech: the cost of a frame while a speech of 100 or 10,000 units types one unit a frame, against
// the same world's frames with nothing typing. The per-unit work should not grow with the speech.
#include "casework/dialogue/DialogManager.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/World.h"
#include "casework/engine/media/AudioPlayer.h"
#include "casework/scenario/AudioManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

namespace {

using namespace casework;

constexpr float kFrame = 0.02f;

struct Speaker {
    std::unique_ptr<World> world = std::make_unique<World>(WorldSettings{.fixedDeltaTime = kFrame});
    DialogManager* dialogs = nullptr;
    UiText* text = nullptr;
    Speaker(std::size_t units, bool typing) {
        SceneObject& audio = world->createObject("Audio");
        audio.add<AudioManager>()->audioSource = Ref<AudioPlayer>(audio.add<AudioPlayer>());
        dialogs = world->createObject("Dialogs").add<DialogManager>();
        dialogs->AudioManager = Ref<AudioManager>(audio.get<AudioManager>());
        DialogManager::Executor e;
        e.id = "Ann";
        e.BlackboardText = Ref<SceneObject>(&world->createObject("Box"));
        text = world->createObject("Text").add<UiText>();
        e.Text = Ref<UiText>(text);
        dialogs->Executors.push_back(std::move(e));
        DialogManager::Dialog d;
        d.id = "long";
        d.ExecutorId = "Ann";
        DialogManager::Speech s;
        s.Text = std::u16string(units, u'a');
        s.StartDelay = -1.0f;
        s.Speed = 0.0f; // a unit every frame
        d.Speechs.push_back(std::move(s));
        dialogs->Dialogs.push_back(std::move(d));
        if (typing) dialogs->StartDialog("long");
        world->frame(kFrame);
        world->frame(kFrame);
    }
};

// Frames while typing; a new speech starts (outside the timing) before the old one ends.
void TypingFrame(benchmark::State& state) {
    const auto units = static_cast<std::size_t>(state.range(0));
    std::optional<Speaker> s(std::in_place, units, true);
    std::size_t typed = 0;
    for (auto _ : state) {
        if (++typed + 2 >= units) {
            state.PauseTiming();
            s.reset(); // one world at a time
            s.emplace(units, true);
            typed = 0;
            state.ResumeTiming();
        }
        s->world->frame(kFrame);
    }
    benchmark::DoNotOptimize(s->text->text().size());
}
void TypingFrame_baseline(benchmark::State& state) {
    Speaker s(static_cast<std::size_t>(state.range(0)), false);
    for (auto _ : state)
        s.world->frame(kFrame);
}
BENCHMARK(TypingFrame)->Arg(100)->Arg(10000);
BENCHMARK(TypingFrame_baseline)->Arg(100)->Arg(10000);

} // namespace
