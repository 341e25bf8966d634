// Touch broadcasting: only the first touch of the host's list is tracked, decided afresh every frame.
#include "casework/scenario/InputManager.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace casework {
namespace {

using Strings = std::vector<std::string>;

struct TouchLog {
    Strings lines;
    // Coordinates are truncated to whole numbers, so the touches below use whole values to keep
    // the expected lines exact. The z part is written too, which pins it to 0 for a
    // two-dimensional touch.
    void note(const char* what, glm::vec3 p) {
        lines.push_back(std::string(what) + " " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) +
                        "," + std::to_string(int(p.z)));
    }
    void Start(glm::vec3 p) { note("start", p); }
    void Hold(glm::vec3 p) { note("hold", p); }
    void End(glm::vec3 p) { note("end", p); }
};

TEST(InputManagerTest, FirstFingerIsTrackedAndTheRemainingOneTakesOverWithoutAStart) {
    World world;
    auto& input = *world.createObject("Input").add<InputManager>();
    EXPECT_TRUE(input._isMobile);
    TouchLog log;
    input.OnStartTouch.subscribe<&TouchLog::Start>(&log);
    input.OnTouch.subscribe<&TouchLog::Hold>(&log);
    input.OnEndTouch.subscribe<&TouchLog::End>(&log);

    const auto touch = [](int finger, TouchPhase phase, float x, float y) {
        return Touch{finger, phase, {x, y}};
    };
    // One inner list per frame. Finger 2 is second in the first four and must leave no line there.
    // In the fifth it heads the list while already moving, so its first signal is a hold.
    const std::vector<std::vector<Touch>> frames{
        {touch(1, TouchPhase::Began, 10, 20), touch(2, TouchPhase::Began, 500, 600)},
        {touch(1, TouchPhase::Moved, 11, 21), touch(2, TouchPhase::Stationary, 500, 600)},
        {touch(1, TouchPhase::Stationary, 11, 21), touch(2, TouchPhase::Moved, 501, 601)},
        {touch(1, TouchPhase::Ended, 12, 22), touch(2, TouchPhase::Moved, 502, 602)},
        {touch(2, TouchPhase::Moved, 503, 603)},
        {touch(2, TouchPhase::Canceled, 504, 604)},
        {},
    };
    // The list is set before the frame that is to read it.
    for (const auto& touches : frames) {
        world.touches().setTouches(touches);
        world.frame(0.02f);
    }
    // Seven frames give six lines, as the empty list signals nothing. Stationary counts as a hold
    // like Moved, and Canceled as an end like Ended.
    EXPECT_EQ(log.lines, (Strings{"start 10,20,0", "hold 11,21,0", "hold 11,21,0", "end 12,22,0",
                                  "hold 503,603,0", "end 504,604,0"}));
}

} // namespace
} // namespace casework
