#pragma once
// SpeechTiming: how long each speech of a dialogue stays on screen when it plays, as a headless run of the
// game measures it: from the frame its first letter is shown to the frame the next speech of the dialogue
// starts typing over it, or its box is hidden (the dialogue ends, or offers its answers and hides the box).
// Voice scripts print the figure and `casework check` holds each voice clip against it.
//
//   const std::vector<ScreenTime> times = timesOnScreen(dialog, {settings.world, settings.frameTime});
//   if (times[0].seconds) std::printf("%.3f s\n", *times[0].seconds);
//
// The figure replays the two clocks of DialogManager.h step by step as World::frame runs them: the
// dialogue step on fixed steps (start delays, the end delay that a playing voice holds) and the typing on
// real time (one unit per wait of Speed / length, never more than one a frame), so that it is what a run
// shows, frame rounding included, and not the authored sum of delays. It is the run of a dialogue started
// before a frame with nothing else playing on its voice player and a time scale of 1; callbacks
// (OnStarSay, OnEndSay) are not run. tests/dialogue/SpeechTimingTest.cpp holds it equal to a world that
// plays the same dialogue, and to the demo's walkthrough.

#include "casework/dialogue/DialogManager.h"
#include "casework/engine/core/World.h"

#include <optional>
#include <vector>

namespace casework {

/// The clocks a game is played with: the world's fixed step and the host's frame time.
struct SpeechClock {
    WorldSettings world; ///< fixedDeltaTime and maxFixedStepsPerFrame are read
    float frameTime = 0.02f;
};

struct ScreenTime {
    /// Seconds from the frame the speech starts typing to the frame it leaves the screen (a whole number of
    /// frames). None when it stays until the player answers (the last speech of a dialogue that keeps its
    /// box while answers are offered), or does not leave within kLongestSeconds.
    std::optional<double> seconds;
};

/// The longest play looked at: a speech still on screen after this long is taken to stay.
inline constexpr double kLongestSeconds = 3600.0;

/// One ScreenTime for each of `dialog`'s speeches, in order.
std::vector<ScreenTime> timesOnScreen(const DialogManager::Dialog& dialog, const SpeechClock& clock);

/// The speeches of `m` with a voice clip, dialogue by dialogue in the order they are authored, each with its
/// time on screen and the line heard before it: the speech before it in its dialogue, or for a first speech
/// the first answer or ending dialogue (OnEndDialog) of `m` that starts its dialogue. DialogManager's
/// voiced trait (StoryTraits.h).
void listVoicedLines(const DialogManager& m, const WorldSettings& world, float frameTime,
                     std::vector<VoicedLine>& out);

} // namespace casework
