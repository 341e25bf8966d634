#pragma once
// LevlEvent: marks a scene as a level. In its first frame with a live statistics holder it reports the
// level start (counting a new level when the scene differs from the one recorded under "CurretIndexScene",
// and always an attempt), then measures the play time in game time. Authored callback lists bind its
// outcome operations. It is a plain script, not a scenario step.

#include "casework/engine/core/SceneScript.h"

#include <optional>
#include <string>

namespace casework {

class StatisticsEventSystem;

class LevlEvent : public SceneScript {
    CASEWORK_TYPE(LevlEvent, SceneScript)

public:
    /// authored: the level's name, passed to every report; absent (null) is written as nothing in the log
    /// line and sent as null
    std::optional<std::string> NameLevel;
    bool GoLevel = false;    ///< whether the start has been reported
    float timerLevel = 0.0f; ///< play time since the frame after the start report (scaled), seconds
    int timeLev = 0;         ///< timerLevel rounded half to even, refreshed every frame once timing

    /// Reports the start (needs a live holder; without one does nothing and the next frame retries).
    void StartLevel();
    /// Restart report with "Restart" and timeLev, then one more attempt. Needs a live holder.
    void RestartLevel();
    /// Finish report with "Win" and timeLev; the holder then loads the next scene. Needs a live holder.
    void EndLevel();
    /// Forwards to the holder created last, live or not (logs an error if none was created in this run).
    void SetAdditionalScene(bool value);
    /// Counter forwards; each needs a live holder.
    void AddlevelTry();
    void AddLevelCount();
    void AddLevelLoop();

    /// `seconds` rounded to whole seconds, halves to the even neighbour, on the value widened to double.
    static int roundPlayTime(float seconds);

    static void describe(TypeBuilder<LevlEvent>& t);

protected:
    void onFrame() override;

private:
    /// The live holder, or null.
    static StatisticsEventSystem* liveHolder();
};

} // namespace casework
