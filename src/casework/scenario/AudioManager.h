#pragma once
// AudioManager: plays clips on one audio player, from callback lists and from the dialogue runner.

#include "casework/engine/core/Ref.h"
#include "casework/engine/core/SceneScript.h"
#include "casework/engine/media/AudioPlayer.h"
#include "casework/scenario/RequiredReference.h"

namespace casework {

class AudioManager : public SceneScript {
    CASEWORK_TYPE(AudioManager, SceneScript)

public:
    /// Authored: the player on which clips are played. Must be set; without it StartAudio reports the
    /// fault once and does nothing.
    Ref<AudioPlayer> audioSource;

    /// Puts `audioClip` on the player and starts it at once from its beginning, replacing whatever the
    /// player was playing (no clip: the player falls silent).
    void StartAudio(const AudioClip* audioClip);

    static void describe(TypeBuilder<AudioManager>& t);

private:
    RequiredReference playerRequired_;
};

} // namespace casework
