#pragma once
// UiSlider: a value between a minimum and a maximum. The value is kept within the range: setting it, or
// moving either bound, clamps it. Fractional values are kept (no snapping to whole numbers).

#include "casework/engine/core/Component.h"

namespace casework {

class UiSlider : public Component {
    CASEWORK_TYPE(UiSlider, Component)

public:
    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    float value() const { return value_; }
    void setMinValue(float v);
    void setMaxValue(float v);
    void setValue(float v);
    static void describe(TypeBuilder<UiSlider>& t);

private:
    void clampValue();
    float min_ = 0.0f;
    float max_ = 1.0f;
    float value_ = 0.0f;
};

} // namespace casework
