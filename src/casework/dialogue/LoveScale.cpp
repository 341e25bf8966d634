/*
 * Turns an affection total into levels and leftover points, then plays the rise on a slider in
 * fixed steps. At start the meter copies the level and points held in StatisticsEventSystem; later
 * totals arrive through its event while the component is enabled. Taking in a total only moves the
 * targets ValueLove and Value, and when levels are gained the statics and the store get the final
 * numbers at once, ahead of the animation. Each fixed step then closes the gap, whole levels first
 * and points last, and arriving ends the scenario step.
 */
#include "casework/dialogue/LoveScale.h"

#include "casework/engine/core/ContentFault.h"
#include "casework/engine/core/TypeBuilder.h"
#include "casework/engine/core/World.h"
#include "casework/engine/store/PrefsStore.h"
#include "casework/progress/PrefsKeys.h"
#include "casework/progress/StatisticsEventSystem.h"

#include <cmath>
#include <string>

namespace casework {

CASEWORK_REGISTER(LoveScale)

void LoveScale::describe(TypeBuilder<LoveScale>& t) {
    t.summary("Affection meter: folds full Max points into levels and animates the slider level by level.");
    t.authored("Slider", &LoveScale::Slider, "the meter")
        .authored("Speed", &LoveScale::Speed, "fixed steps a sweep over the slider's full maximum takes");
    t.authored("ScoreValueLove", &LoveScale::ScoreValueLove, "shows the affection level in decimal")
        .authored("Max", &LoveScale::Max, "the slider's maximum: points that make one level");
    t.authored("Min", &LoveScale::Min, "the slider's minimum, where it restarts after each level")
        .authored("Value", &LoveScale::Value,
                  "points within the level the animation heads for (replaced at start)");
    t.authored("ValueLove", &LoveScale::ValueLove, "the level the meter heads for (replaced at start)")
        .authored("OnStartSlide", &LoveScale::OnStartSlide, "called when a new affection total is taken in");
    t.authored("OnEndSlide", &LoveScale::OnEndSlide,
               "called when the animation reaches its target, just before the step ends")
        .authored("OnNextLevel", &LoveScale::OnNextLevel, "called each time the shown level goes up by one");
    // What OnNextLevel calls happens only once the answers have added Max points: content behind it is
    // behind an affection level.
    t.gated("OnNextLevel", "an affection level");
    t.runtime("Progressing", &LoveScale::Progressing).runtime("CurretValueLove", &LoveScale::CurretValueLove);
    t.operation("AddLoveScale", &LoveScale::AddLoveScale);
    t.operation("StoppingProgress", &LoveScale::StoppingProgress);
    t.operation("RestoreProgress", &LoveScale::RestoreProgress);
}

void LoveScale::onEnable() {
    StatisticsEventSystem::OnUpdateLoveScale.subscribe<&LoveScale::AddLoveScale>(this);
}

// Must mirror the subscription in onEnable, with the same method and instance, or the event would
// go on calling this meter while it is disabled.
void LoveScale::onDisable() {
    StatisticsEventSystem::OnUpdateLoveScale.unsubscribe<&LoveScale::AddLoveScale>(this);
}

void LoveScale::onStart() {
    UpdateStats();
}

void LoveScale::showLevel(int level) {
    if (scoreRequired_.check(ScoreValueLove, *this, "ScoreValueLove"))
        ScoreValueLove->setText(std::to_string(level));
}

void LoveScale::UpdateStats() {
    const bool hasSlider = sliderRequired_.check(Slider, *this, "Slider");
    if (hasSlider) {
        Slider->setMaxValue(static_cast<float>(Max));
        Slider->setMinValue(static_cast<float>(Min));
    }
    showLevel(StatisticsEventSystem::ValueLoveLevel);
    // Making both levels equal sends the first fixed step to moveTowardsTarget, so levels gained
    // earlier are not played again and OnNextLevel stays silent.
    ValueLove = CurretValueLove = StatisticsEventSystem::ValueLoveLevel;
    Value = StatisticsEventSystem::ValueLoveScale;
    if (hasSlider) Slider->setValue(static_cast<float>(Value));
}

void LoveScale::AddLoveScale(int total) {
    // Points and Max are compared and subtracted as floats, as the meter's slider works in floats.
    float rest = static_cast<float>(total);
    const float max = static_cast<float>(Max);
    if (Max <= 0 && rest >= max) {
        // Subtracting a non-positive Max would never bring the points below it.
        contentFault(*this,
                     "Max is " + std::to_string(Max) + ", not positive; no points are folded into levels");
        Value = total;
    } else if (rest < max) {
        // Below one level the total itself is the target; nothing is written to the statics or the
        // store on this path.
        Value = total;
    } else {
        PrefsStore& prefs = world().prefs();
        // With Max 100 and a total of 250, rest goes 150, then 50, and ValueLove rises by 2.
        // CurretValueLove is left alone, and that difference of 2 is what makes onFixedStep play
        // two full sweeps before heading for 50.
        while (rest >= max) {
            rest -= max;
            ++ValueLove;
            StatisticsEventSystem::ValueLoveScale = static_cast<int>(rest);
            prefs.setInt(prefkeys::kLoveScale, StatisticsEventSystem::ValueLoveScale);
            StatisticsEventSystem::ValueLoveLevel = ValueLove;
            prefs.setInt(prefkeys::kLoveLevel, ValueLove);
        }
        Value = static_cast<int>(rest);
    }
    OnStartSlide.invoke();
}

void LoveScale::StoppingProgress() {
    Progressing = false;
}

void LoveScale::RestoreProgress() {
    Progressing = true;
    if (sliderRequired_.check(Slider, *this, "Slider")) Slider->setValue(0.0f);
}

void LoveScale::onFixedStep() {
    if (!Slider) return; // reported once by UpdateStats
    // The step size follows from the slider's maximum: 100 with a Speed of 200 gives 0.5 per fixed
    // step.
    const float inc = Slider->maxValue() / Speed;
    if (ValueLove == CurretValueLove)
        moveTowardsTarget(*Slider, inc);
    else
        fillLevel(*Slider, inc);
}

void LoveScale::moveTowardsTarget(UiSlider& slider, float inc) {
    const float target = static_cast<float>(Value);
    // True while the slider is less than one point below a positive target. With target 50 and
    // steps of 0.5, a rise from 0 arrives at 49.0, as trunc(49.0) + 1 is 50.
    const auto arrived = [&] { return std::trunc(slider.value()) + 1.0f == target; };
    // Once there, later steps leave here; otherwise OnEndSlide and EndEvent would fire again on
    // the next step.
    if (arrived()) return;
    if (slider.value() < target) slider.setValue(slider.value() + inc);
    if (slider.value() > target) slider.setValue(slider.value() - inc);
    if (arrived()) arrive();
}

void LoveScale::fillLevel(UiSlider& slider, float inc) {
    if (slider.value() < slider.maxValue()) slider.setValue(slider.value() + inc);
    if (slider.value() > slider.maxValue()) slider.setValue(slider.value() - inc);
    if (slider.value() < slider.maxValue()) return;
    // Raised before OnNextLevel is invoked, so its callbacks already find the new level in the
    // field and in the text.
    ++CurretValueLove;
    showLevel(CurretValueLove);
    OnNextLevel.invoke();
    Progressing = false;
    slider.setValue(static_cast<float>(Min));
    // Covers a total that is a whole number of levels. With Min 0, Max 100 and a total of 200,
    // Value is 0 and the slider restarts exactly on it, where moveTowardsTarget would neither move
    // nor arrive.
    if (ValueLove == CurretValueLove && std::trunc(slider.value()) == static_cast<float>(Value)) arrive();
}

void LoveScale::arrive() {
    OnEndSlide.invoke();
    EndEvent();
}

} // namespace casework
