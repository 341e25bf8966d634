// AnimatorControl and AudioManager pass their calls on to the animator and the audio player.
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/World.h"
#include "casework/engine/media/Animator.h"
#include "casework/engine/media/AudioPlayer.h"
#include "casework/scenario/AnimatorControl.h"
#include "casework/scenario/AudioManager.h"
#include "support/Bindings.h"
#include "support/Recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace casework {
namespace {

using test::binding;
using test::calls;
using Strings = std::vector<std::string>;

TEST(AnimatorControlTest, SetsBoolTriggerAndFloatParametersByName) {
    World world;
    auto& animator = *world.createObject("Body").add<Animator>();
    auto& control = *world.createObject("Control").add<AnimatorControl>();
    control.Animator = Ref<Animator>(&animator);
    // Starts as true, so the false read back below has to come from SetFalseBool and not from a
    // parameter that nobody ever set.
    animator.setBool("Run", true);
    // These three go through callback bindings, which find the operation by its name and hand it
    // one string. SetFloat takes a name and a value, so it is called directly below.
    calls({binding(control, "SetTrueBool", std::string("Walk")),
           binding(control, "SetFalseBool", std::string("Run")),
           binding(control, "SetTrigger", std::string("Jump"))})
        .invoke();
    control.SetFloat("Speed", 1.5f);
    EXPECT_TRUE(animator.getBool("Walk"));
    EXPECT_FALSE(animator.getBool("Run"));
    // Setting a bool to false keeps its entry among the parameters instead of erasing it.
    EXPECT_TRUE(animator.parameters().count("Run"));
    EXPECT_TRUE(animator.triggerSet("Jump"));
    EXPECT_EQ(animator.getFloat("Speed"), 1.5f);
}

TEST(AudioManagerTest, StartAudioReplacesWhatThePlayerPlaysAndRestartsIt) {
    World world;
    auto& player = *world.createObject("Speaker").add<AudioPlayer>();
    auto& manager = *world.createObject("Audio").add<AudioManager>();
    manager.audioSource = Ref<AudioPlayer>(&player);
    AudioClip first, second;
    first.length = 2.0f;
    second.length = 2.0f;
    calls({binding(manager, "StartAudio", static_cast<const Asset*>(&first))}).invoke();
    // Plays a quarter of the 2 s clip, so the first clip is still running when the second replaces
    // it, and the zero elapsed time below shows a real restart.
    world.frame(0.5f);
    EXPECT_EQ(player.elapsed(), 0.5);
    manager.StartAudio(&second);
    EXPECT_EQ(player.clip, &second);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(player.elapsed(), 0.0);
}

TEST(ForwardersTest, MissingTargetsAreReportedOnceEach) {
    World world;
    test::LogCapture log(world.log());
    auto& control = *world.createObject("Control").add<AnimatorControl>();
    auto& manager = *world.createObject("Audio").add<AudioManager>();
    AudioClip clip;
    clip.length = 1.0f;
    control.SetTrueBool("Walk");
    control.SetFloat("Speed", 1.0f);
    manager.StartAudio(&clip);
    manager.StartAudio(&clip);
    // Four failing calls give two lines, in the order of each component's first failure:
    // SetTrueBool and SetFloat share one report, as do both StartAudio calls.
    EXPECT_EQ(log.lines, (Strings{"error: AnimatorControl on \"Control\": Animator is missing",
                                  "error: AudioManager on \"Audio\": audioSource is missing"}));
}

} // namespace
} // namespace casework
