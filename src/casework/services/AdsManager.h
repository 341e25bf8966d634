#pragma once
// AdsManager: the ad front. It configures and initialises the advertising service, keeps one interstitial
// and one rewarded video loaded (retrying failed loads after 2, 4, ... 64 seconds), shows them on request
// after a 0.25-second real-time wait, and raises OnEndRevord when an interstitial has been closed or a
// rewarded video has granted a reward not passed on before.
//
// Interstitials are paced by MyTimer: ShowVideo does nothing until MyTimer::Finished. The front neither
// pauses the game nor changes the time scale.
//
// The service is found through `world().service<AdsSdk>()`; without one the front logs one error line per
// run and does nothing else. The key and unit ids come from the `AdsSettings` service (the game manifest)
// and are deliberately not registered as fields, so no inspector, log or transcript ever shows them.

#include "casework/engine/core/Ref.h"
#include "casework/engine/core/SceneScript.h"
#include "casework/engine/core/Signal.h"
#include "casework/engine/services/AdsSdk.h"

#include <cstdint>
#include <string>

namespace casework {

class AdsManager : public SceneScript {
    CASEWORK_TYPE(AdsManager, SceneScript)

public:
    /// The front that ran its onStart last; absent until then; never cleared.
    static Ref<AdsManager> instance;

    std::string NavoKey;              ///< setting: the SDK key (secret)
    std::string InterstitialAdUnitId; ///< setting: the interstitial unit id (secret)
    std::string RewardedAdUnitId;     ///< setting: the rewarded unit id (secret)
    int interstitialRetryAttempt = 0; ///< consecutive failed interstitial loads since the last success
    int rewardedRetryAttempt = 0;     ///< consecutive failed rewarded loads since the last success
    /// The end signal: an interstitial was hidden, or a rewarded video granted a new reward.
    Signal<> OnEndRevord;
    /// Raised with the number of a show request (see requestVideo and requestRewarded) whose advertisement
    /// cannot be shown: none was ready after the wait, or its display failed. The end signal is not raised
    /// then. An advertisement step listens here for its own request, so that it does not wait forever for
    /// an advertisement that never came, while a step whose advertisement is on screen keeps waiting.
    Signal<std::uint64_t> OnAdNotShown;
    /// The record of the rewarded video whose reward was passed on last (compared by identity).
    AdInfoPtr LastId;

    /// If MyTimer::Finished: after 0.25 s of real time, shows the interstitial if one is ready. Otherwise
    /// does nothing at all.
    void ShowVideo();
    /// After 0.25 s of real time, shows the rewarded video if one is ready (not paced).
    void ShowRewarded();
    /// ShowVideo and ShowRewarded that name their request: the number OnAdNotShown carries if that request
    /// comes to nothing (never 0), or 0 when the pacing timer refused and nothing was started.
    std::uint64_t requestVideo();
    std::uint64_t requestRewarded();

    /// Seconds before the next load after `attempt` consecutive failures: 2^min(6, attempt).
    static float retryDelay(int attempt);

    static void describe(TypeBuilder<AdsManager>& t);

protected:
    void onCreate() override;
    void onStart() override;
    void onDestroy() override;

private:
    // Scheduled by name (invoke) by the retry, so they are registered operations.
    void LoadInterstitial();
    void LoadRewarded();

    void onSdkInitialised(const AdSdkConfiguration& configuration);
    void onInterstitialLoaded(const std::string& unit, const AdInfoPtr& info);
    void onInterstitialLoadFailed(const std::string& unit, const AdError& error);
    void onInterstitialDisplayFailed(const std::string& unit, const AdError& error, const AdInfoPtr& info);
    void onInterstitialHidden(const std::string& unit, const AdInfoPtr& info);
    void onInterstitialRevenuePaid(const std::string& unit, const AdInfoPtr& info);
    void onInterstitialClicked(const std::string& unit, const AdInfoPtr& info);
    void onRewardedLoaded(const std::string& unit, const AdInfoPtr& info);
    void onRewardedLoadFailed(const std::string& unit, const AdError& error);
    void onRewardedDisplayFailed(const std::string& unit, const AdError& error, const AdInfoPtr& info);
    void onRewardedDisplayed(const std::string& unit, const AdInfoPtr& info);
    void onRewardedHidden(const std::string& unit, const AdInfoPtr& info);
    void onRewardedRevenuePaid(const std::string& unit, const AdInfoPtr& info);
    void onRewardedClicked(const std::string& unit, const AdInfoPtr& info);
    void onRewardReceived(const std::string& unit, const AdReward& reward, const AdInfoPtr& info);

    /// Counts one more failure in `attempt` and schedules `operation` after the back-off delay.
    void retry(int& attempt, const char* operation);
    FrameTask showInterstitialTask(std::uint64_t request);
    FrameTask showRewardedTask(std::uint64_t request);
    AdsSdk* sdk() const;
    void unsubscribeAll();

    /// The service whose events this front subscribed: not owned; a service outlives the world
    /// (World::service), so it is still there when the front drops its subscriptions on destruction.
    AdsSdk* subscribedSdk_ = nullptr;
    std::uint64_t lastRequest_ = 0; ///< the number of the latest show request
    /// The request whose interstitial (rewarded video) was handed to the service last: a display failure
    /// belongs to it.
    std::uint64_t showingInterstitial_ = 0;
    std::uint64_t showingRewarded_ = 0;
};

} // namespace casework
