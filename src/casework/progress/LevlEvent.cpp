/*
 * Turns the frames of a level scene into progress reports. onFrame calls StartLevel until GoLevel
 * becomes true, then adds frame time to timerLevel and refreshes timeLev, which the restart and
 * end reports send. The statistics holder owns the counters and reports them as they stand at the
 * call, so the order of calls here decides which numbers go out.
 */
#include "casework/progress/LevlEvent.h"

#include "casework/engine/core/TypeBuilder.h"
#include "casework/engine/core/World.h"
#include "casework/engine/store/PrefsStore.h"
#include "casework/progress/PrefsKeys.h"
#include "casework/progress/StatisticsEventSystem.h"

#include <cfenv>
#include <cmath>

namespace casework {

CASEWORK_REGISTER(LevlEvent)

void LevlEvent::describe(TypeBuilder<LevlEvent>& t) {
    t.summary("Marks a level: reports its start, times it, and offers restart and end to callback lists.");
    t.authored("NameLevel", &LevlEvent::NameLevel,
               "the level's name in every report (log line and analytics)");
    t.runtime("GoLevel", &LevlEvent::GoLevel);
    t.runtime("timerLevel", &LevlEvent::timerLevel);
    t.runtime("timeLev", &LevlEvent::timeLev);
    t.operation("StartLevel", &LevlEvent::StartLevel);
    t.operation("RestartLevel", &LevlEvent::RestartLevel);
    t.operation("EndLevel", &LevlEvent::EndLevel);
    t.operation("SetAdditionalScene", &LevlEvent::SetAdditionalScene);
    t.operation("AddlevelTry", &LevlEvent::AddlevelTry);
    t.operation("AddLevelCount", &LevlEvent::AddLevelCount);
    t.operation("AddLevelLoop", &LevlEvent::AddLevelLoop);
}

StatisticsEventSystem* LevlEvent::liveHolder() {
    const Ref<StatisticsEventSystem>& holder = StatisticsEventSystem::statisticsEventSystem;
    return holder.present() ? holder.get() : nullptr;
}

int LevlEvent::roundPlayTime(float seconds) {
    // Halves go to the even neighbour whatever rounding mode the host left set.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    // For example, 2.5 gives 2, 3.5 gives 4 and 2.6 gives 3.
    const double rounded = std::nearbyint(static_cast<double>(seconds));
    std::fesetround(previous);
    return static_cast<int>(rounded);
}

void LevlEvent::StartLevel() {
    StatisticsEventSystem* holder = liveHolder();
    if (!holder) return;
    PrefsStore& prefs = world().prefs();
    const std::string& scene = world().activeSceneName();
    // This comparison must come before the store below, which makes the two names equal and would
    // leave a new level uncounted. Starting the same scene again adds an attempt but no level.
    if (prefs.getString(prefkeys::kCurrentScene, "") != scene) holder->AddLevelCount();
    holder->AddlevelTry();
    // Counting comes first so that the report includes this attempt: with levelTry at 4
    // beforehand, it sends 5.
    holder->StartLevel(NameLevel);
    prefs.setString(prefkeys::kCurrentScene, scene);
    GoLevel = true;
}

void LevlEvent::RestartLevel() {
    StatisticsEventSystem* holder = liveHolder();
    if (!holder) return;
    // Reported before the next attempt is counted, so it carries the lost one: losing try 5 sends
    // 5, then levelTry becomes 6. timerLevel is not reset and runs on.
    holder->RestartLevel(NameLevel, "Restart", timeLev);
    holder->AddlevelTry();
}

void LevlEvent::EndLevel() {
    if (StatisticsEventSystem* holder = liveHolder()) holder->EndLevel(NameLevel, "Win", timeLev);
}

void LevlEvent::SetAdditionalScene(bool value) {
    // The switch is static: a holder whose scene is gone still forwards to it.
    const Ref<StatisticsEventSystem>& holder = StatisticsEventSystem::statisticsEventSystem;
    if (!holder.isSet()) {
        log().error("LevlEvent.SetAdditionalScene: no StatisticsEventSystem has been created in this run; "
                    "the switch is left unchanged");
        return;
    }
    holder->SetAdditionalScene(value);
}

void LevlEvent::AddlevelTry() {
    if (StatisticsEventSystem* holder = liveHolder()) holder->AddlevelTry();
}

void LevlEvent::AddLevelCount() {
    if (StatisticsEventSystem* holder = liveHolder()) holder->AddLevelCount();
}

void LevlEvent::AddLevelLoop() {
    if (StatisticsEventSystem* holder = liveHolder()) holder->AddLevelLoop();
}

void LevlEvent::onFrame() {
    if (!GoLevel) {
        StartLevel();
        return;
    }
    timerLevel += world().deltaTime();
    // Rounds the running total, not each frame: 60 frames of 0.016 s give about 0.96, so 1, where
    // rounded frames would add up to 0.
    timeLev = roundPlayTime(timerLevel);
}

} // namespace casework
