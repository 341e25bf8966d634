#pragma once
// SourseEvent: a scenario step that plays an audio clip and ends when the player has fallen silent.
// It never starts by itself: SetAudioClip starts a cycle, and the first frame that finds the player not
// playing (the clip ran out, it was stopped or paused elsewhere, or it could not play at all) invokes
// OnEndSourse and then ends the step. A new clip set while one plays replaces it; only one end is
// reported, after the new clip.

#include "casework/engine/core/CallbackList.h"
#include "casework/engine/core/Ref.h"
#include "casework/engine/media/AudioPlayer.h"
#include "casework/scenario/Event.h"
#include "casework/scenario/RequiredReference.h"

namespace casework {

class SourseEvent : public Event {
    CASEWORK_TYPE(SourseEvent, Event)

public:
    /// Authored: the player on which the clip is played. Must be set; without it SetAudioClip reports the
    /// fault once and does nothing (the step does not start).
    Ref<AudioPlayer> AudioSource;
    /// Authored: invoked when the clip has finished, just before the step ends.
    CallbackList OnEndSourse;
    /// Runtime: true from the start of playback until its end has been detected.
    bool CheckPlay = false;

    /// Puts `audioClip` (none is accepted: nothing plays) on AudioSource, starts it and sets CheckPlay.
    void SetAudioClip(const AudioClip* audioClip);

    static void describe(TypeBuilder<SourseEvent>& t);

protected:
    void onFrame() override;

private:
    RequiredReference playerRequired_;
};

} // namespace casework
