// The tap-anywhere overlay: dismissed by the first touch signal of any kind.
#include "casework/scenario/TapToContinue.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/World.h"
#include "casework/scenario/InputManager.h"
#include "scenario/StepProbe.h"
#include "support/Bindings.h"
#include "support/Recorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace casework {
namespace {

using test::journal;
using Strings = std::vector<std::string>;

class TapToContinueTest : public ::testing::Test {
protected:
    void SetUp() override {
        journal().clear();
        // Hidden while it is being wired, so that InputManager and OnTap are already set when the
        // first activation subscribes to the touch signals.
        overlay.setActive(false);
        tap = overlay.add<TapToContinue>();
        tap->InputManager = Ref<InputManager>(&input);
        auto* probe = world.createObject("Tap").add<test::StepProbe>();
        // Samples the overlay's state from inside the callback, the only moment that can show
        // whether OnTap runs before or after the hiding.
        probe->hook = [this] { activeDuringTap.push_back(overlay.activeSelf()); };
        tap->OnTap = test::calls({test::binding(*probe, "Mark")});
    }
    void frameWith(TouchPhase phase) {
        const Touch t{1, phase, {100.0f, 200.0f}};
        world.touches().setTouches({&t, 1});
        world.frame(0.02f);
    }

    World world;
    InputManager& input = *world.createObject("Input").add<InputManager>();
    SceneObject& overlay = world.createObject("Overlay");
    TapToContinue* tap = nullptr;
    std::vector<bool> activeDuringTap;
};

TEST_F(TapToContinueTest, OnTapRunsWhileStillActiveThenTheOverlayHidesAndStopsListening) {
    overlay.setActive(true);
    // Activation subscribes once to each of the three signals, so a touch in any phase can dismiss
    // the overlay.
    EXPECT_EQ(input.OnStartTouch.size() + input.OnTouch.size() + input.OnEndTouch.size(), 3u);
    frameWith(TouchPhase::Began);
    EXPECT_EQ(activeDuringTap, std::vector<bool>{true});
    EXPECT_FALSE(overlay.activeSelf());
    EXPECT_TRUE(input.OnStartTouch.empty() && input.OnTouch.empty() && input.OnEndTouch.empty());
    // The finger is still down, but the overlay has unsubscribed, so the journal keeps its single
    // entry.
    frameWith(TouchPhase::Moved);
    EXPECT_EQ(journal(), Strings{"Tap"});
}

TEST_F(TapToContinueTest, FingerAlreadyRestingDismissesAndReactivationArmsAgain) {
    frameWith(TouchPhase::Began); // the finger lands while the overlay is hidden
    overlay.setActive(true);
    // A resting finger sends a hold, not a start, and that is enough to dismiss.
    frameWith(TouchPhase::Stationary);
    EXPECT_FALSE(overlay.activeSelf());
    overlay.setActive(true);
    // Here the only signal is the end of the touch. Each activation accepts one tap, so the two
    // dismissals give two entries, and the frame before the first activation gives none.
    frameWith(TouchPhase::Ended);
    EXPECT_FALSE(overlay.activeSelf());
    EXPECT_EQ(journal(), (Strings{"Tap", "Tap"}));
}

TEST_F(TapToContinueTest, MissingInputManagerIsReportedOnceAndNothingBreaks) {
    test::LogCapture log(world.log());
    tap->InputManager = nullptr;
    overlay.setActive(true);
    overlay.setActive(false);
    // The second activation finds the reference missing again but logs nothing more. With no
    // subscription made, the touch below leaves the overlay visible and OnTap unrun.
    overlay.setActive(true);
    frameWith(TouchPhase::Began);
    EXPECT_TRUE(overlay.activeSelf());
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(log.lines, Strings{"error: TapToContinue on \"Overlay\": InputManager is missing"});
}

} // namespace
} // namespace casework
