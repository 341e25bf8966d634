#pragma once
// AudioPlayer: plays one clip at a time. Playback runs on real time (unaffected by the time scale): the
// player reports playing from `play()` until the clip's length has passed, or until stopped or paused.

#include "casework/engine/core/Asset.h"
#include "casework/engine/core/Component.h"

namespace casework {

class AudioPlayer : public Component {
    CASEWORK_TYPE(AudioPlayer, Component)

public:
    const AudioClip* clip = nullptr;
    bool loop = false;

    /// Starts the current clip from its beginning, replacing whatever was playing. Without a clip, or with
    /// a clip of length 0, nothing plays.
    void play();
    void stop() { playing_ = false; }
    void pause() { playing_ = false; }
    bool isPlaying() const;
    /// Seconds since the clip started (0 when not playing).
    double elapsed() const;
    static void describe(TypeBuilder<AudioPlayer>& t);

private:
    mutable bool playing_ = false; // cleared by the first isPlaying() that finds the clip over
    double startedAt_ = 0.0;
};

} // namespace casework
