#pragma once
// FingerTracker: a host's bookkeeping that turns finger actions (put down, moved, lifted) into the touch
// list of each frame with its phases. A finger put down is Began in the frame of the action, Stationary in
// later frames unless moved in them (Moved), Ended (or Canceled) in the frame it is lifted, and gone
// afterwards. A finger put down and lifted before the same frame still shows Began in that frame and Ended
// in the next, so that a quick tap reaches the game as a start and an end.

#include "casework/engine/core/Touch.h"

#include <glm/glm.hpp>

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace casework {

class FingerTracker {
public:
    /// Each returns an empty string, or what was wrong (a finger already down, or not down).
    std::string down(int finger, glm::vec2 position);
    std::string move(int finger, std::optional<glm::vec2> position);
    std::string up(int finger, std::optional<glm::vec2> position);
    std::string cancel(int finger, std::optional<glm::vec2> position);

    /// The touches of the frame about to run, in the order the fingers went down.
    std::span<const Touch> touches() const { return touches_; }
    /// Moves on to the next frame: lifted fingers go, the others rest until moved.
    void afterFrame();

private:
    struct Pending {
        int finger;
        TouchPhase phase;
    };
    Touch* find(int finger);
    std::string lift(int finger, std::optional<glm::vec2> position, TouchPhase phase);
    std::vector<Touch> touches_;
    std::vector<Pending> liftNextFrame_; // fingers lifted in the frame they went down
};

} // namespace casework
