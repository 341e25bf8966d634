#pragma once
// MyTimer: the pacing timer of advertisements. It counts game time since the last advertisement and reports
// when 30 seconds have passed; the ad scripts read Finished and set Timer back to 0. Its object (tagged
// "Timer") survives scene loads, and a copy found in a newly loaded scene removes itself, so the counted
// time is never lost on a scene change.

#include "casework/engine/core/SceneScript.h"

namespace casework {

class MyTimer : public SceneScript {
    CASEWORK_TYPE(MyTimer, SceneScript)

public:
    /// Game time (scaled) since the last advertisement or program start, seconds. 0 at program start.
    static float Timer;
    /// True once Timer has reached 30 s; recomputed in every frame step of a timer. False at program start.
    static bool Finished;

    /// Game time between two interstitials, seconds.
    static constexpr float kPacingSeconds = 30.0f;

    /// Adds `val` to Timer unless Finished is true.
    void Tick(float val);
    /// Sets Timer to 0 (Finished is recomputed in the next frame step).
    static void Reset();

    static void describe(TypeBuilder<MyTimer>& t);

protected:
    void onStart() override;
    void onFrame() override;
};

} // namespace casework
