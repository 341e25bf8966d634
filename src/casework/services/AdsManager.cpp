/*
 * Runs the ad cycle on the advertising service's callbacks. onCreate copies the settings, onStart
 * initialises the service, and the initialised signal attaches the unit handlers and starts the
 * first loads. After that the events keep the cycle going: a failed load schedules its own repeat,
 * and a closed or undisplayable advertisement triggers the next load. Show requests run as frame
 * tasks that wait, test readiness, then either hand over to the service or raise OnAdNotShown. One
 * counter numbers both kinds of request, which ties a failure to the step that asked.
 */
#include "casework/services/AdsManager.h"

#include "casework/engine/core/StaticState.h"
#include "casework/engine/core/TypeBuilder.h"
#include "casework/engine/core/World.h"
#include "casework/services/MyTimer.h"
#include "casework/services/ServiceLookup.h"

#include <algorithm>
#include <cmath>

namespace casework {

CASEWORK_REGISTER(AdsManager)

Ref<AdsManager> AdsManager::instance;

namespace {
[[maybe_unused]] const StaticState::Statics& statics =
    StaticState::declare("AdsManager").value("instance", AdsManager::instance, nullptr);

/// Real time between a show request and the readiness check, seconds.
constexpr float kShowWaitSeconds = 0.25f;
/// The back-off stops growing after this many failures (2^6 = 64 seconds).
constexpr int kMaxRetryExponent = 6;
} // namespace

void AdsManager::describe(TypeBuilder<AdsManager>& t) {
    t.summary("Ad front: keeps an interstitial and a rewarded video loaded and shows them on request.");
    // The SDK key and unit ids are not registered on purpose: they must never reach an inspector or a log.
    t.runtime("interstitialRetryAttempt", &AdsManager::interstitialRetryAttempt);
    t.runtime("rewardedRetryAttempt", &AdsManager::rewardedRetryAttempt);
    t.operation("ShowVideo", &AdsManager::ShowVideo);
    t.operation("ShowRewarded", &AdsManager::ShowRewarded);
    // retry schedules these two by name, so the strings here must match the ones the load-failed
    // handlers pass.
    t.operation("LoadInterstitial", &AdsManager::LoadInterstitial);
    t.operation("LoadRewarded", &AdsManager::LoadRewarded);
}

void AdsManager::onCreate() {
    const AdsSettings* settings = findService<AdsSettings>(world(), "AdsSettings");
    if (!settings) return;
    NavoKey = settings->sdkKey;
    InterstitialAdUnitId = settings->interstitialAdUnitId;
    RewardedAdUnitId = settings->rewardedAdUnitId;
}

void AdsManager::onStart() {
    // Set before the service lookup, so callers find a front even without a service; a show task
    // started there ends in OnAdNotShown.
    instance = Ref<AdsManager>(this);
    AdsSdk* ads = sdk();
    if (!ads) return;
    // Must be set before initialize(): onSdkInitialised uses this pointer without a null test. The
    // subscription also comes first, so a signal raised during the call is not missed.
    subscribedSdk_ = ads;
    ads->initialised.subscribe<&AdsManager::onSdkInitialised>(this);
    ads->setSdkKey(NavoKey);
    ads->initialize();
}

void AdsManager::onDestroy() {
    unsubscribeAll();
}

AdsSdk* AdsManager::sdk() const {
    return findService<AdsSdk>(world(), "AdsSdk");
}

void AdsManager::onSdkInitialised(const AdSdkConfiguration&) {
    AdUnitEvents& in = subscribedSdk_->interstitial;
    in.loaded.subscribe<&AdsManager::onInterstitialLoaded>(this);
    in.loadFailed.subscribe<&AdsManager::onInterstitialLoadFailed>(this);
    in.displayFailed.subscribe<&AdsManager::onInterstitialDisplayFailed>(this);
    in.hidden.subscribe<&AdsManager::onInterstitialHidden>(this);
    in.revenuePaid.subscribe<&AdsManager::onInterstitialRevenuePaid>(this);
    in.clicked.subscribe<&AdsManager::onInterstitialClicked>(this);
    // Loading starts only after the interstitial handlers are attached, so even an immediate
    // result is heard; the rewarded half below keeps the same order.
    LoadInterstitial();
    AdUnitEvents& rw = subscribedSdk_->rewarded;
    rw.loaded.subscribe<&AdsManager::onRewardedLoaded>(this);
    rw.loadFailed.subscribe<&AdsManager::onRewardedLoadFailed>(this);
    rw.displayFailed.subscribe<&AdsManager::onRewardedDisplayFailed>(this);
    rw.displayed.subscribe<&AdsManager::onRewardedDisplayed>(this);
    rw.hidden.subscribe<&AdsManager::onRewardedHidden>(this);
    rw.revenuePaid.subscribe<&AdsManager::onRewardedRevenuePaid>(this);
    rw.clicked.subscribe<&AdsManager::onRewardedClicked>(this);
    rw.rewardReceived.subscribe<&AdsManager::onRewardReceived>(this);
    LoadRewarded();
}

// A destroyed front is skipped by the signals anyway; dropping its subscriptions keeps the lists of a
// service that lives across scenes from growing with every level.
void AdsManager::unsubscribeAll() {
    AdsSdk* ads = subscribedSdk_;
    if (!ads) return;
    subscribedSdk_ = nullptr;
    ads->initialised.unsubscribeAll(this);
    ads->interstitial.unsubscribeAll(this);
    ads->rewarded.unsubscribeAll(this);
}

void AdsManager::LoadInterstitial() {
    if (AdsSdk* ads = sdk()) ads->loadInterstitial(InterstitialAdUnitId);
}

void AdsManager::LoadRewarded() {
    if (AdsSdk* ads = sdk()) ads->loadRewarded(RewardedAdUnitId);
}

void AdsManager::ShowVideo() {
    (void)requestVideo();
}

void AdsManager::ShowRewarded() {
    (void)requestRewarded();
}

// The number is returned at once, while the task can raise OnAdNotShown only after its wait, so
// the caller has time to store it. With lastRequest_ at 4, the task carries 5 and the caller gets
// 5; incrementing first keeps 0 free for a refusal.
std::uint64_t AdsManager::requestVideo() {
    if (!MyTimer::Finished) return 0;
    startTask(showInterstitialTask(++lastRequest_));
    return lastRequest_;
}

// Draws from the same counter as requestVideo, so a listener can compare the number alone without
// knowing which kind of advertisement failed.
std::uint64_t AdsManager::requestRewarded() {
    startTask(showRewardedTask(++lastRequest_));
    return lastRequest_;
}

// The request is passed by value, so the coroutine keeps its own number across the wait while
// later requests advance lastRequest_.
FrameTask AdsManager::showInterstitialTask(std::uint64_t request) {
    co_await waitRealSeconds(kShowWaitSeconds);
    AdsSdk* ads = sdk();
    if (ads && ads->isInterstitialReady(InterstitialAdUnitId)) {
        // Recorded before the show call, so a display failure reported during that call already
        // carries this request's number.
        showingInterstitial_ = request;
        ads->showInterstitial(InterstitialAdUnitId);
        co_return;
    }
    // Reached both when no service is installed and when no interstitial is ready.
    OnAdNotShown.raise(request);
}

FrameTask AdsManager::showRewardedTask(std::uint64_t request) {
    co_await waitRealSeconds(kShowWaitSeconds);
    AdsSdk* ads = sdk();
    if (ads && ads->isRewardedReady(RewardedAdUnitId)) {
        // Kept apart from showingInterstitial_, so a failure of one kind is not charged to a
        // request of the other.
        showingRewarded_ = request;
        ads->showRewarded(RewardedAdUnitId);
        co_return;
    }
    OnAdNotShown.raise(request);
}

// Doubles with each failure up to the cap: attempt 1 gives 2 seconds, 3 gives 8, and both 6 and 9
// give 64.
float AdsManager::retryDelay(int attempt) {
    return static_cast<float>(std::pow(2.0, static_cast<double>(std::min(kMaxRetryExponent, attempt))));
}

// The counter is the caller's own field, taken by reference. It grows before the delay is
// computed, so the first failure waits 2 seconds, not 1.
void AdsManager::retry(int& attempt, const char* operation) {
    ++attempt;
    invoke(operation, retryDelay(attempt));
}

void AdsManager::onInterstitialLoaded(const std::string&, const AdInfoPtr&) {
    log().info("Interstitial loaded");
    // Restarts the back-off, so the next failed load waits 2 seconds again.
    interstitialRetryAttempt = 0;
}

void AdsManager::onInterstitialLoadFailed(const std::string&, const AdError&) {
    retry(interstitialRetryAttempt, "LoadInterstitial");
}

void AdsManager::onInterstitialDisplayFailed(const std::string&, const AdError&, const AdInfoPtr&) {
    LoadInterstitial();
    OnAdNotShown.raise(showingInterstitial_);
}

void AdsManager::onInterstitialHidden(const std::string&, const AdInfoPtr&) {
    log().info("Interstitial dismissed");
    OnEndRevord.raise();
    LoadInterstitial();
    // Restarts the pacing count when the interstitial closes; the rewarded handlers leave the
    // timer alone.
    MyTimer::Reset();
}

void AdsManager::onInterstitialRevenuePaid(const std::string&, const AdInfoPtr&) {
    log().info("Interstitial revenue paid");
}

void AdsManager::onInterstitialClicked(const std::string&, const AdInfoPtr&) {
    log().info("Interstitial clicked");
    LoadInterstitial();
}

void AdsManager::onRewardedLoaded(const std::string&, const AdInfoPtr&) {
    log().info("Rewarded loaded");
    rewardedRetryAttempt = 0;
}

void AdsManager::onRewardedLoadFailed(const std::string&, const AdError&) {
    retry(rewardedRetryAttempt, "LoadRewarded");
}

void AdsManager::onRewardedDisplayFailed(const std::string&, const AdError&, const AdInfoPtr&) {
    LoadRewarded();
    OnAdNotShown.raise(showingRewarded_);
}

void AdsManager::onRewardedDisplayed(const std::string&, const AdInfoPtr&) {
    log().info("Rewarded ad displayed");
}

// Raises no end signal: for rewarded videos that comes from onRewardReceived alone, so closing one
// does not count as earning the reward.
void AdsManager::onRewardedHidden(const std::string&, const AdInfoPtr&) {
    log().info("Rewarded dismissed");
    LoadRewarded();
}

void AdsManager::onRewardedRevenuePaid(const std::string&, const AdInfoPtr&) {
    log().info("Rewarded revenue paid");
}

void AdsManager::onRewardedClicked(const std::string&, const AdInfoPtr&) {
    log().info("Rewarded clicked");
    LoadRewarded();
}

void AdsManager::onRewardReceived(const std::string&, const AdReward&, const AdInfoPtr& info) {
    // The same reward can be reported more than once; it is passed on only the first time.
    if (info && info == LastId) return;
    OnEndRevord.raise();
    LastId = info;
}

} // namespace casework
