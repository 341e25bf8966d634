// Registration and small behaviour of the UI widgets.
#include "casework/engine/core/TypeBuilder.h"
#include "casework/engine/ui/UiButton.h"
#include "casework/engine/ui/UiImage.h"
#include "casework/engine/ui/UiRect.h"
#include "casework/engine/ui/UiSlider.h"

#include <algorithm>

namespace casework {

// Listeners added by code are shown by the inspector as their count; they are never authored.
template <>
struct Codec<std::vector<std::function<void()>>> {
    // Listeners cannot come from data: any authored value is reported as an error and the vector
    // is left as it was.
    static void read(const Json&, std::vector<std::function<void()>>&, ReadContext& cx) {
        cx.error("listeners added by code are runtime state and cannot be authored");
    }
    // Only the size goes out, so three listeners are written as 3 and an empty list as 0.
    static Json write(const std::vector<std::function<void()>>& v, WriteContext&) { return v.size(); }
    static Json schema(SchemaContext&) { return {{"type", "integer"}}; }
};

CASEWORK_REGISTER(UiRect)
CASEWORK_REGISTER(UiImage)
CASEWORK_REGISTER(UiSlider)
CASEWORK_REGISTER(UiButton)

void UiRect::describe(TypeBuilder<UiRect>& t) {
    t.summary("A UI layout node; its placement is the object's local placement.");
    t.authored("size", &UiRect::size, "width and height, UI pixels");
}

void UiImage::describe(TypeBuilder<UiImage>& t) {
    t.summary("A picture on the UI.");
    t.authored("sprite", &UiImage::sprite, "picture drawn; none draws a plain rectangle in color")
        .authored("color", &UiImage::color, "tint (white by default)");
    t.authored("maskable", &UiImage::maskable, "false: not clipped by UI masks")
        .authored("raycastTarget", &UiImage::raycastTarget,
                  "false: takes no taps (never blocks the widgets below)");
}

void UiSlider::describe(TypeBuilder<UiSlider>& t) {
    t.summary("A value kept between a minimum and a maximum.");
    t.authored("minValue", &UiSlider::min_, "lowest value the slider holds")
        .authored("maxValue", &UiSlider::max_, "highest value the slider holds")
        .authored("value", &UiSlider::value_, "current value, kept between minValue and maxValue");
}

// The bound is stored before clamping, so the value follows it: with 0 to 1 and value 0.25, a
// minimum of 0.5 raises the value to 0.5. Lowering the minimum again does not bring 0.25 back.
void UiSlider::setMinValue(float v) {
    min_ = v;
    clampValue();
}
void UiSlider::setMaxValue(float v) {
    max_ = v;
    clampValue();
}
void UiSlider::setValue(float v) {
    value_ = v;
    clampValue();
}
void UiSlider::clampValue() {
    // std::clamp is undefined when its low bound exceeds its high one, so the bounds are ordered
    // first. Moving 0..1 to 5..10 minimum first passes through 5 and 1: value 0 becomes 1, then 5
    // once the maximum is 10.
    value_ = std::clamp(value_, std::min(min_, max_), std::max(min_, max_));
}

void UiButton::describe(TypeBuilder<UiButton>& t) {
    t.summary("A clickable widget with authored and code-added listeners.");
    t.authored("onClick", &UiButton::onClick, "called on each click, before listeners added by code")
        .authored("interactable", &UiButton::interactable, "false: clicks are ignored");
    t.runtime("addedListeners", &UiButton::listeners_);
    t.trackLive(); // hosts that play by intent read the buttons that can be pressed
}

// Does not test interactable; World::dispatchInput does that before calling.
void UiButton::click() {
    // Runs before the count is taken, so a listener added from here still runs in this click.
    onClick.invoke();
    // Index walk: a listener may add listeners (they run from the next click on).
    const std::size_t count = listeners_.size();
    // The second test stops the walk if a listener shrinks the list.
    for (std::size_t i = 0; i < count && i < listeners_.size(); ++i) {
        // Called through a copy, since adding a listener may reallocate the vector during the
        // call.
        auto listener = listeners_[i];
        listener();
    }
}

} // namespace casework
