// The ad front: loading with back-off, show tasks, the end signal, and the advertisement step.
#include "casework/services/AdsManager.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/services/AdsEvent.h"
#include "casework/services/MyTimer.h"
#include "support/Bindings.h"
#include "support/Recorder.h"
#include "support/ServiceHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace casework {
namespace {

using test::journal;
using ::testing::ElementsAre;

// Runs the ad front against a simulated service and follows requests from load through show to
// reward or close. The tests step the host's world, trigger service events by hand and read the
// outcome from the log, the service's request counts and two file-level records, which plain
// functions subscribed to the signals fill. Those records outlive a test, so AdsHost empties them
// before it creates the front.
int endSignals = 0;
void countEnd() {
    ++endSignals;
}

// World time in seconds of each failed interstitial load, in order; the differences between
// neighbours are the back-off delays.
std::vector<double> failureTimes;
void recordFailure(const std::string&, const AdError&) {
    failureTimes.push_back(World::current()->time());
}

/// A running ad front with the simulated service; frames are 0.25 s so that every delay lands on a frame.
struct AdsHost : test::ServiceHost {
    // A quarter is exact in binary, so adding up frames brings no rounding and the delays can be
    // compared with exact equality.
    static constexpr float kFrame = 0.25f;
    AdsManager* front = nullptr;

    explicit AdsHost(bool fill = true) {
        // Set before the front exists, because its first frame already asks for ads.
        ads.setFill(fill);
        endSignals = 0;
        failureTimes.clear();
        // This is the host's own log of service and info lines; the recorders' pokes go to the
        // separate journal() function, which the step tests clear themselves.
        journal.clear();
        ads.interstitial.loadFailed.subscribe(&recordFailure);
        front = world.createObject("Ads").add<AdsManager>();
        front->OnEndRevord.subscribe(&countEnd);
        frames(1, kFrame); // the front's first frame: set-up and the first loads
    }
    /// A step whose authored end list pokes a recorder on its object.
    AdsEvent& step(const char* name) {
        SceneObject& o = world.createObject(name);
        auto* poked = o.add<test::Recorder>();
        auto* step = o.add<AdsEvent>();
        // The poke appears in journal() as the object's name plus ".Poke", so a test can tell
        // which step ended and in what order.
        step->OnEndRevord = test::calls({test::binding(*poked, "Poke")});
        return *step;
    }
    void pacingReady() {
        // An interstitial is refused until the pacing timer is ready, so tests that want one on
        // screen call this first.
        MyTimer::Timer = 30.0f;
        MyTimer::Finished = true;
    }
};

TEST(AdsManager, ADestroyedFrontLeavesNoSubscriptionOnTheServiceThatOutlivesIt) {
    AdsHost host;
    const std::size_t ownFailureListener = 1; // recordFailure, subscribed by the host itself
    EXPECT_EQ(host.ads.rewarded.rewardReceived.size(), 1u);
    EXPECT_EQ(host.ads.interstitial.loadFailed.size(), ownFailureListener + 1);
    // The object is gone only at the end of a frame, so one frame runs before the listeners are
    // counted again.
    host.world.destroy(host.front->object());
    host.frames(1, AdsHost::kFrame);
    EXPECT_TRUE(host.ads.initialised.empty());
    EXPECT_TRUE(host.ads.rewarded.rewardReceived.empty());
    EXPECT_TRUE(host.ads.interstitial.clicked.empty());
    EXPECT_EQ(host.ads.interstitial.loadFailed.size(), ownFailureListener);
}

TEST(AdsManager, SetUpLoadsBothUnitsAndTheSettingsNeverReachTheLogOrTrace) {
    AdsHost host;
    EXPECT_EQ(AdsManager::instance.get(), host.front);
    EXPECT_TRUE(host.ads.keySet());
    EXPECT_THAT(host.entries("info:"), ElementsAre("info: Interstitial loaded", "info: Rewarded loaded"));
    for (const std::string& line : host.journal) {
        EXPECT_EQ(line.find(host.settings.sdkKey), std::string::npos) << line;
        EXPECT_EQ(line.find(host.settings.interstitialAdUnitId), std::string::npos) << line;
        EXPECT_EQ(line.find(host.settings.rewardedAdUnitId), std::string::npos) << line;
    }
}

TEST(AdsManager, FailedLoadsBackOffUpToSixtyFourSecondsAndASuccessResetsIt) {
    AdsHost host(false);
    // Nine failures give eight gaps. The delay doubles from 2 s and stays at 64 s from the sixth
    // gap on, while the attempt count goes on rising to 9.
    while (failureTimes.size() < 9)
        host.frames(1, AdsHost::kFrame);
    std::vector<double> gaps;
    for (std::size_t i = 1; i < failureTimes.size(); ++i)
        gaps.push_back(failureTimes[i] - failureTimes[i - 1]);
    EXPECT_THAT(gaps, ElementsAre(2.0, 4.0, 8.0, 16.0, 32.0, 64.0, 64.0, 64.0));
    EXPECT_EQ(host.front->interstitialRetryAttempt, 9);

    host.ads.setFill(true);
    // 256 frames of 0.25 s make 64 s, the full capped delay, so the retry is due by the last of
    // them.
    host.frames(64 * 4, AdsHost::kFrame); // the pending retry succeeds
    EXPECT_EQ(host.front->interstitialRetryAttempt, 0);

    // The next failure after a success waits 2 seconds again: show, close (reloads), and fail.
    host.pacingReady();
    host.front->ShowVideo();
    host.frames(2, AdsHost::kFrame);
    // Loads must fail from before the close, since the close itself asks for the next
    // interstitial. That failure is the first one recorded, and the retry 2 s later is the second.
    host.ads.setFill(false);
    failureTimes.clear();
    ASSERT_TRUE(host.ads.close());
    while (failureTimes.size() < 2)
        host.frames(1, AdsHost::kFrame);
    EXPECT_EQ(failureTimes[1] - failureTimes[0], 2.0);
}

TEST(AdsManager, TwoRewardsWithTheSameRecordRaiseTheEndSignalOnce) {
    AdsHost host;
    const AdInfoPtr first = std::make_shared<const AdInfo>(AdInfo{"net", "a"});
    // A second object with equal fields. The front takes a reward for a repeat when it brings the
    // very same record, whatever the reward says, so "gems" with the first record is dropped and
    // this one counts.
    const AdInfoPtr sameContent = std::make_shared<const AdInfo>(AdInfo{"net", "a"});
    const std::string& unit = host.settings.rewardedAdUnitId;
    host.ads.rewarded.rewardReceived.raise(unit, AdReward{"coins", 1}, first);
    host.ads.rewarded.rewardReceived.raise(unit, AdReward{"gems", 5}, first);
    EXPECT_EQ(endSignals, 1);
    host.ads.rewarded.rewardReceived.raise(unit, AdReward{"coins", 1}, sameContent); // compared by identity
    EXPECT_EQ(endSignals, 2);

    // Through the simulated service: a video that grants twice passes the reward on once.
    host.front->ShowRewarded();
    host.frames(2, AdsHost::kFrame);
    ASSERT_EQ(host.ads.onScreen(), AdKind::Rewarded);
    host.ads.grantReward();
    host.ads.grantReward();
    EXPECT_EQ(endSignals, 3);
}

TEST(AdsManager, ShowWaitsAQuarterSecondOfRealTimeAndShowVideoIsPaced) {
    AdsHost host;
    host.front->ShowVideo(); // pacing timer not ready: nothing at all
    host.frames(8, AdsHost::kFrame);
    EXPECT_EQ(host.ads.showRequests(AdKind::Interstitial), 0);

    host.world.setTimeScale(0.0f); // the wait is in real time
    host.front->ShowRewarded();
    // With world time stopped, 0.2 s of real time is still short of the 0.25 s wait, and the next
    // 0.05 s completes it.
    host.frames(1, 0.2f);
    EXPECT_EQ(host.ads.showRequests(AdKind::Rewarded), 0);
    host.frames(1, 0.05f);
    EXPECT_EQ(host.ads.showRequests(AdKind::Rewarded), 1);
    EXPECT_THAT(host.entries("ads show"), ElementsAre("ads show rewarded"));
}

TEST(AdsManager, AdEventsLogTheirLinesAndReload) {
    AdsHost host;
    host.pacingReady();
    host.front->ShowVideo();
    host.frames(2, AdsHost::kFrame);
    host.journal.clear();
    host.ads.payRevenue();
    host.ads.click();
    host.ads.close();
    // A click brings a new load as well as its own line, so "loaded" appears twice: after the
    // click and after the close. The line for the event comes before the line for its load.
    EXPECT_THAT(host.entries("info:"),
                ElementsAre("info: Interstitial revenue paid", "info: Interstitial clicked",
                            "info: Interstitial loaded", "info: Interstitial dismissed",
                            "info: Interstitial loaded"));
    EXPECT_EQ(MyTimer::Timer, 0.0f);
    // An interstitial's close raises the end signal without a reward, unlike the rewarded close
    // further down.
    EXPECT_EQ(endSignals, 1);

    host.front->ShowRewarded();
    host.frames(2, AdsHost::kFrame);
    host.journal.clear();
    host.ads.payRevenue();
    host.ads.click();
    host.ads.close();
    EXPECT_THAT(host.entries("info:"),
                ElementsAre("info: Rewarded revenue paid", "info: Rewarded clicked", "info: Rewarded loaded",
                            "info: Rewarded dismissed", "info: Rewarded loaded"));
    EXPECT_EQ(endSignals, 1) << "a rewarded video closed without reward releases nothing";
}

TEST(AdsEvent, InterstitialRefusedByThePacingTimerEndsItsStepAtOnce) {
    AdsHost host;
    AdsEvent& step = host.step("Interstitial");
    int ended = 0;
    struct Counter {
        int* n;
        void hit() { ++*n; }
    } counter{&ended};
    step.OnEndEvent.subscribe<&Counter::hit>(&counter);
    journal().clear();
    step.StartShowVideo();
    // Checked before another frame runs: a refused step ends inside StartShowVideo itself, not
    // after the quarter-second wait.
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(step.Wait);
    EXPECT_THAT(journal(), ElementsAre("Interstitial.Poke"));
    host.frames(8, AdsHost::kFrame);
    EXPECT_EQ(host.ads.showRequests(AdKind::Interstitial), 0);
    EXPECT_EQ(ended, 1);
}

TEST(AdsEvent, ClosedInterstitialEndsEveryWaitingStep) {
    AdsHost host;
    AdsEvent& interstitial = host.step("Interstitial");
    AdsEvent& rewarded = host.step("Rewarded");
    AdsEvent& idle = host.step("Idle");
    host.pacingReady();
    interstitial.StartShowVideo();
    EXPECT_EQ(MyTimer::Timer, 0.0f);
    rewarded.Wait = true; // waiting for a video that another step showed
    host.frames(2, AdsHost::kFrame);
    ASSERT_EQ(host.ads.onScreen(), AdKind::Interstitial);
    journal().clear();
    // The show has already zeroed the timer, so a non-zero value is put back to prove that the
    // close zeroes it too.
    MyTimer::Timer = 4.0f;
    host.ads.close();
    // Idle was not waiting, so the end signal passes it by without a poke.
    EXPECT_THAT(journal(), ElementsAre("Interstitial.Poke", "Rewarded.Poke"));
    EXPECT_FALSE(interstitial.Wait || rewarded.Wait || idle.Wait);
    EXPECT_EQ(MyTimer::Timer, 0.0f);
    EXPECT_EQ(host.ads.loadRequests(AdKind::Interstitial), 2);
}

TEST(AdsEvent, RewardedStepEndsOnItsRewardNotOnAClose) {
    AdsHost host;
    AdsEvent& step = host.step("Rewarded");
    MyTimer::Timer = 12.0f;
    step.StartRevord();
    EXPECT_EQ(MyTimer::Timer, 0.0f);
    host.frames(2, AdsHost::kFrame);
    host.ads.grantReward();
    EXPECT_FALSE(step.Wait);
    host.ads.close();

    // The second round closes without a reward: the step keeps waiting and its end list stays
    // silent.
    journal().clear();
    step.StartRevord();
    host.frames(2, AdsHost::kFrame);
    host.ads.close();
    EXPECT_TRUE(step.Wait);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "Rewarded.Poke"), 0);
}

TEST(AdsEvent, StepEndsWhenItsAdvertisementCannotBeShown) {
    AdsHost host(false); // nothing ever loads
    AdsEvent& step = host.step("Rewarded");
    journal().clear();
    step.StartRevord();
    // The quarter-second wait passes within these two frames. With nothing loaded the request is
    // dropped then, and the step has to end or it would wait for a video that never comes.
    host.frames(2, AdsHost::kFrame);
    EXPECT_FALSE(step.Wait);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "Rewarded.Poke"), 1);
}

TEST(AdsEvent, OnlyTheStepWhoseRequestCameToNothingEnds) {
    AdsHost host;
    AdsEvent& interstitial = host.step("Interstitial");
    AdsEvent& rewarded = host.step("Rewarded");
    auto pokes = [] {
        std::vector<std::string> out;
        std::copy_if(journal().begin(), journal().end(), std::back_inserter(out),
                     [](const std::string& line) { return line.ends_with(".Poke"); });
        return out;
    };
    host.pacingReady();
    interstitial.StartShowVideo();
    host.frames(2, AdsHost::kFrame);
    ASSERT_EQ(host.ads.onScreen(), AdKind::Interstitial);
    journal().clear();
    rewarded.StartRevord(); // its video cannot be shown over the interstitial: its display fails
    host.frames(2, AdsHost::kFrame);
    EXPECT_EQ(host.ads.showRequests(AdKind::Rewarded), 1);
    EXPECT_THAT(pokes(), ElementsAre("Rewarded.Poke"));
    EXPECT_TRUE(interstitial.Wait) << "its interstitial is still on screen";
    host.ads.setFill(false); // the interstitial that the close asks for never loads
    host.ads.close();
    // The journal was not cleared in between, so the first poke is still listed. The interstitial
    // step ends on the close itself, although the load that follows fails.
    EXPECT_THAT(pokes(), ElementsAre("Rewarded.Poke", "Interstitial.Poke"));

    // Nothing ready after the wait: the same, without a display attempt.
    rewarded.StartRevord();
    host.frames(2, AdsHost::kFrame);
    ASSERT_EQ(host.ads.onScreen(), AdKind::Rewarded);
    host.pacingReady();
    interstitial.StartShowVideo();
    host.frames(2, AdsHost::kFrame);
    // Still the one request from the first half: with no interstitial loaded the front makes no
    // attempt, and just the step that asked for it ends.
    EXPECT_EQ(host.ads.showRequests(AdKind::Interstitial), 1);
    EXPECT_FALSE(interstitial.Wait);
    EXPECT_TRUE(rewarded.Wait) << "its video is still on screen";
}

TEST(AdsEvent, StepEnabledBeforeTheFrontStartedStillHearsIt) {
    // ServiceHost is used directly because AdsHost creates the front in its constructor, which
    // would put it ahead of the step.
    test::ServiceHost host;
    // Scene order puts the step first: it is enabled before the front has run its first frame.
    SceneObject& o = host.world.createObject("Rewarded");
    auto* step = o.add<AdsEvent>();
    host.world.createObject("Ads").add<AdsManager>();
    host.frames(1, 0.25f);
    step->StartRevord();
    host.frames(2, 0.25f);
    host.ads.grantReward();
    EXPECT_FALSE(step->Wait);
}

} // namespace
} // namespace casework
