#pragma once
// LoveScale: the affection meter. A slider fills towards the affection points within the current level and
// a text shows the level. It follows StatisticsEventSystem::OnUpdateLoveScale while enabled: a new total
// of Max points or more is folded into levels at once (both values written back to the statics and the
// store), then the slider animates one fixed step at a time: once up to its maximum per new level
// (restarting at Min after each), finally towards the remaining points.
//
// A scenario step (Event): it ends each time an animation arrives, which for a rise means a step that
// brings the slider into [Value - 1, Value) - it stops just below its target. After a level step the
// arrival is exact (trunc(Min) == Value). A slider already exactly on Value (as after the start) rests
// without firing anything.

#include "casework/engine/core/CallbackList.h"
#include "casework/engine/ui/UiSlider.h"
#include "casework/engine/ui/UiText.h"
#include "casework/scenario/Event.h"
#include "casework/scenario/RequiredReference.h"

namespace casework {

class LoveScale : public Event {
    CASEWORK_TYPE(LoveScale, Event)

public:
    // Authored ------------------------------------------------------------------------------------------
    Ref<UiSlider> Slider;       ///< the meter. Must be set.
    float Speed = 0.0f;         ///< a sweep over the slider's full maximum takes Speed fixed steps
    Ref<UiText> ScoreValueLove; ///< shows the level in decimal. Must be set.
    int Max = 0;                ///< slider maximum and points per level; must be positive
    int Min = 0;                ///< slider minimum, where it restarts after each level
    int Value = 0;              ///< animation target: points within the level (replaced at start)
    int ValueLove = 0;          ///< the level the meter is heading for (replaced at start)
    CallbackList OnStartSlide;  ///< a new total has been taken in
    CallbackList OnEndSlide;    ///< an animation arrived, just before the step ends
    CallbackList OnNextLevel;   ///< the shown level went up by one

    // Runtime state ---------------------------------------------------------------------------------------
    bool Progressing = true; ///< set at construction and by RestoreProgress; nothing reads it
    int CurretValueLove = 0; ///< the level currently shown

    /// Takes in a new affection total (the handler of OnUpdateLoveScale): every full Max points become one
    /// more level, stored at once under "ValueLoveScale" / "ValueLoveLevel" and in the statics; the rest is
    /// the new target. Invokes OnStartSlide. A Max that is not positive folds nothing (logged).
    void AddLoveScale(int Value);
    /// Clears Progressing; nothing else.
    void StoppingProgress();
    /// Sets Progressing and puts the slider at 0, so it animates from 0 towards Value.
    void RestoreProgress();

    static void describe(TypeBuilder<LoveScale>& t);

protected:
    void onEnable() override;
    void onDisable() override;
    void onStart() override;
    void onFixedStep() override;

private:
    /// Loads the stored level and points into the slider and the text, without any callback.
    void UpdateStats();
    void moveTowardsTarget(UiSlider& slider, float inc);
    void fillLevel(UiSlider& slider, float inc);
    void arrive();
    void showLevel(int level);

    RequiredReference sliderRequired_;
    RequiredReference scoreRequired_;
};

} // namespace casework
