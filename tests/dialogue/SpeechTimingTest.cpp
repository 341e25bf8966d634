// The time on screen that voice scripts print and check holds the clips against: for dialogues of every
// shape, on clocks whose frames and fixed steps line up and on clocks whose do not, it is what a world that
// plays the dialogue shows.
#include "casework/dialogue/SpeechTiming.h"
#include "casework/dialogue/AnswerButton.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/media/AudioPlayer.h"
#include "casework/engine/ui/UiButton.h"
#include "casework/scenario/AudioManager.h"
#include "support/ScreenWatch.h"

#include <gtest/gtest.h>

#include <memory>

namespace casework::test {
namespace {

struct SpeechCase {
    std::u16string text;
    float start, speed, end;
    float clip; ///< voice length; 0: none
};

struct TimingCase {
    const char* name;
    float frameTime, fixedStep;
    std::vector<SpeechCase> speeches;
    int answers = 0;
    bool keepBox = false;
};

// Plays `c` in a world of its own and returns what the watch saw, speech by speech (nullopt: never left).
std::vector<std::optional<double>> played(const TimingCase& c, const DialogManager::Dialog*& dialog,
                                          std::unique_ptr<World>& world) {
    world = std::make_unique<World>(WorldSettings{.fixedDeltaTime = c.fixedStep});
    SceneObject& audio = world->createObject("Audio");
    audio.add<AudioManager>()->audioSource = Ref<AudioPlayer>(audio.add<AudioPlayer>());
    auto* m = world->createObject("Dialogs").add<DialogManager>();
    m->AudioManager = Ref<AudioManager>(audio.get<AudioManager>());
    DialogManager::Executor& e = m->Executors.emplace_back();
    e.id = "w";
    e.BlackboardText = Ref<SceneObject>(&world->createObject("Box"));
    e.Text = Ref<UiText>(world->createObject("Text").add<UiText>());
    DialogManager::Dialog& d = m->Dialogs.emplace_back();
    d.id = "d";
    d.ExecutorId = "w";
    d.HideВialogue = !c.keepBox;
    d.AnswerPanel = Ref<SceneObject>(&world->createObject("Panel"));
    SceneObject& button = world->createTemplate("Button");
    button.add<UiButton>();
    button.add<AnswerButton>()->Text = Ref<UiText>(world->createObject("Label", &button).add<UiText>());
    for (int k = 0; k < c.answers; ++k)
        d.Answers.push_back({.Text = "yes", .Prefab = Ref<AnswerButton>(button.get<AnswerButton>())});
    for (const SpeechCase& s : c.speeches) {
        const AudioClip* clip = nullptr;
        if (s.clip > 0) {
            auto a = std::make_unique<AudioClip>();
            a->name = "clip" + std::to_string(d.Speechs.size());
            a->length = s.clip;
            clip = static_cast<const AudioClip*>(world->assets().add(std::move(a)));
        }
        d.Speechs.push_back(
            {.AudioClip = clip, .StartDelay = s.start, .Speed = s.speed, .Text = s.text, .EndDelay = s.end});
    }
    dialog = &d;
    m->StartDialog("d");
    ScreenWatch watch;
    for (int f = 0; f < 2000; ++f) {
        world->frame(c.frameTime);
        watch.after(*world);
    }
    std::vector<std::optional<double>> out(c.speeches.size());
    for (const ScreenWatch::Shown& s : watch.shown())
        if (!out[s.speech]) out[s.speech] = s.seconds;
    return out;
}

TEST(SpeechTiming, IsWhatAWorldThatPlaysTheDialogueShows) {
    const std::u16string line = u"I heard a scream at midnight.";
    const std::vector<TimingCase> cases = {
        // A voice that holds the end delay, then a speech typed slower than a frame a letter.
        {"voice holds",
         0.02f,
         0.02f,
         {{line, 0.2f, 0.6f, 0.3f, 1.0f}, {u"Then the lights.", 0.1f, 0.5f, 0.2f, 0.8f}}},
        // No end delay: the voice does not hold the line, which goes once typed.
        {"voice does not hold",
         0.02f,
         0.02f,
         {{line, 0.0f, 0.3f, 0.0f, 2.0f}, {u"Next.", -1.0f, 0.1f, 0.0f, 0}}},
        // Frames of a 60 Hz screen against fixed steps of 0.02 s: some frames run none, some two.
        {"60 Hz frames",
         1.0f / 60.0f,
         0.02f,
         {{line, 0.25f, 0.7f, 0.4f, 0.9f}, {u"Yes.", 0.0f, 0.2f, 0.1f, 0.3f}}},
        {"slow frames", 0.05f, 0.02f, {{line, 0.1f, 0.4f, 0.2f, 0.5f}, {u"No.", 0.3f, 0.0f, 0.0f, 0}}},
        // Instant typing, an empty speech and a negative start delay.
        {"instant and empty",
         0.02f,
         0.02f,
         {{line, -1.0f, 0.0f, 0.0f, 0}, {u"", 0.0f, 0.5f, 0.1f, 0}, {u"x", 0.0f, 0.0f, 0.0f, 0}}},
        // The last speech leaves when the answers hide its box; kept, it stays until answered.
        {"answers hide the box", 0.02f, 0.02f, {{line, 0.1f, 0.3f, 0.2f, 0.4f}}, 2},
        {"answers keep the box",
         0.02f,
         0.02f,
         {{u"Well?", 0.1f, 0.3f, 0.2f, 0.4f}, {line, 0.1f, 0.3f, 0.2f, 0.4f}},
         2,
         true},
    };
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DialogManager::Dialog* dialog = nullptr;
        std::unique_ptr<World> world;
        const std::vector<std::optional<double>> seen = played(c, dialog, world);
        const std::vector<ScreenTime> computed = timesOnScreen(*dialog, {world->settings(), c.frameTime});
        ASSERT_EQ(computed.size(), seen.size());
        for (std::size_t s = 0; s < seen.size(); ++s) {
            SCOPED_TRACE(s);
            EXPECT_EQ(computed[s].seconds, seen[s]); // the same sums of the same frame times: exactly
        }
        EXPECT_EQ(computed.back().seconds.has_value(), !c.keepBox);
    }
}

} // namespace
} // namespace casework::test
