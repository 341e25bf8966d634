/*
 * Hands a clip to one authored audio player and starts it, checking the reference first so that a
 * missing player never leads to a null access.
 */
#include "casework/scenario/AudioManager.h"

#include "casework/engine/core/TypeBuilder.h"

namespace casework {

CASEWORK_REGISTER(AudioManager)

void AudioManager::describe(TypeBuilder<AudioManager>& t) {
    t.summary("Plays a clip on its audio player, replacing what it played.");
    t.authored("audioSource", &AudioManager::audioSource,
               "the player clips are played on (each replaces the last)");
    t.operation("StartAudio", &AudioManager::StartAudio);
}

void AudioManager::StartAudio(const AudioClip* audioClip) {
    if (!playerRequired_.check(audioSource, *this, "audioSource")) return;
    // Set before play(), which takes no argument and starts the clip the player holds.
    audioSource->clip = audioClip;
    audioSource->play();
}

} // namespace casework
