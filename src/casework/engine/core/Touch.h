#pragma once
// Touch input as the host reports it: the list of current touches, each with its phase and position.

#include <glm/glm.hpp>

#include <span>
#include <vector>

namespace casework {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    glm::vec2 position{0.0f}; ///< screen pixels, origin at the bottom left
};

/// The current touches of this frame, in the order the host lists them. The host replaces the list before
/// each frame; it stays as set until replaced.
class TouchInput {
public:
    void setTouches(std::span<const Touch> touches) { touches_.assign(touches.begin(), touches.end()); }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& touch(int index) const { return touches_[static_cast<std::size_t>(index)]; }
    std::span<const Touch> touches() const { return touches_; }

private:
    std::vector<Touch> touches_;
};

} // namespace casework
