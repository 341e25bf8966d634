// Finger actions turned into each frame's touch list.
#include "casework/host/FingerTracker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace casework {
namespace {

// One letter per touch of the frame: B(egan) M(oved) S(tationary) E(nded) C(anceled).
std::string phases(const FingerTracker& f) {
    std::string out;
    for (const Touch& t : f.touches())
        out += "BMSEC"[static_cast<int>(t.phase)];
    return out;
}

TEST(FingerTracker, PhasesFollowTheFingerFrameByFrame) {
    FingerTracker f;
    std::vector<std::string> frames;
    auto frame = [&] {
        frames.push_back(phases(f));
        f.afterFrame();
    };
    EXPECT_EQ(f.down(1, {10, 20}), "");
    f.move(1, glm::vec2(11, 20)); // moved in the frame it went down: still Began
    frame();
    frame();
    f.move(1, glm::vec2(30, 20));
    EXPECT_EQ(f.down(2, {5, 5}), "");
    frame();
    f.up(1, std::nullopt);
    frame();
    f.cancel(2, std::nullopt);
    frame();
    frame();
    EXPECT_EQ(frames, (std::vector<std::string>{"B", "S", "MB", "ES", "C", ""}));
}

TEST(FingerTracker, ATapDownAndUpBeforeOneFrameShowsItsStartThenItsEnd) {
    FingerTracker f;
    f.down(1, {1, 2});
    f.up(1, glm::vec2(3, 4));
    EXPECT_EQ(phases(f), "B");
    f.afterFrame();
    EXPECT_EQ(phases(f), "E");
    EXPECT_EQ(f.touches()[0].position, glm::vec2(3, 4));
    f.afterFrame();
    EXPECT_EQ(phases(f), "");
}

TEST(FingerTracker, ActionsOnTheWrongFingerSayWhy) {
    FingerTracker f;
    EXPECT_EQ(f.up(7, std::nullopt), "finger 7 is not down");
    f.down(7, {0, 0});
    EXPECT_EQ(f.down(7, {0, 0}), "finger 7 is already down");
}

} // namespace
} // namespace casework
