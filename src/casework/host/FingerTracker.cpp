/*
 * Keeps one entry per finger id in touches_: the actions edit it before a frame, touches() shows
 * it to that frame, and afterFrame() prepares the next. Lifting a finger that is still Began goes
 * through liftNextFrame_ instead of changing the phase at once.
 */
#include "casework/host/FingerTracker.h"

#include <fmt/format.h>

#include <algorithm>

namespace casework {

Touch* FingerTracker::find(int finger) {
    for (Touch& t : touches_)
        if (t.fingerId == finger) return &t;
    return nullptr;
}

std::string FingerTracker::down(int finger, glm::vec2 position) {
    // A lifted finger keeps its entry until afterFrame() erases it, so its id is refused here
    // until then.
    if (find(finger)) return fmt::format("finger {} is already down", finger);
    touches_.push_back({finger, TouchPhase::Began, position});
    return {};
}

std::string FingerTracker::move(int finger, std::optional<glm::vec2> position) {
    Touch* t = find(finger);
    if (!t) return fmt::format("finger {} is not down", finger);
    if (position) t->position = *position;
    if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved; // Began stays Began this frame
    return {};
}

std::string FingerTracker::up(int finger, std::optional<glm::vec2> position) {
    return lift(finger, position, TouchPhase::Ended);
}

std::string FingerTracker::cancel(int finger, std::optional<glm::vec2> position) {
    return lift(finger, position, TouchPhase::Canceled);
}

std::string FingerTracker::lift(int finger, std::optional<glm::vec2> position, TouchPhase phase) {
    Touch* t = find(finger);
    if (!t) return fmt::format("finger {} is not down", finger);
    if (position) t->position = *position;
    if (t->phase == TouchPhase::Began)
        liftNextFrame_.push_back({finger, phase}); // keep the start visible
    else
        t->phase = phase;
    return {};
}

void FingerTracker::afterFrame() {
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : touches_)
        t.phase = TouchPhase::Stationary;
    // Must come last: the erase would drop these touches before a frame showed their end, and the
    // reset would turn them Stationary. A finger put down and lifted before frame 1 is Began
    // there, Ended in frame 2, and erased after it.
    for (const Pending& p : liftNextFrame_)
        if (Touch* t = find(p.finger)) t->phase = p.phase;
    liftNextFrame_.clear();
}

} // namespace casework
