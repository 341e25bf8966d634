/*
 * Starts a clip on request, then polls the player each frame until it is silent, with CheckPlay
 * marking that an end is still owed.
 */
#include "casework/scenario/SourseEvent.h"

#include "casework/engine/core/TypeBuilder.h"

namespace casework {

CASEWORK_REGISTER(SourseEvent)

void SourseEvent::describe(TypeBuilder<SourseEvent>& t) {
    t.summary("A step that plays an audio clip and ends when the player is silent.");
    t.authored("AudioSource", &SourseEvent::AudioSource, "the player the clip is played on")
        .authored("OnEndSourse", &SourseEvent::OnEndSourse,
                  "called when the clip has finished, just before the step ends");
    t.runtime("CheckPlay", &SourseEvent::CheckPlay);
    t.operation("SetAudioClip", &SourseEvent::SetAudioClip);
}

void SourseEvent::SetAudioClip(const AudioClip* audioClip) {
    if (!playerRequired_.check(AudioSource, *this, "AudioSource")) return;
    AudioSource->clip = audioClip;
    AudioSource->play();
    CheckPlay = true;
}

void SourseEvent::onFrame() {
    if (!CheckPlay) return;
    // A player destroyed during playback is silent from then on.
    if (AudioSource.present() && AudioSource->isPlaying()) return;
    // Cleared before the callbacks, so one that calls SetAudioClip sets the flag again and its
    // clip gets an end of its own; clearing it afterwards would lose that cycle.
    CheckPlay = false;
    OnEndSourse.invoke();
    EndEvent();
}

} // namespace casework
