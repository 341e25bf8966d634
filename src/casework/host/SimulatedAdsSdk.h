#pragma once
// SimulatedAdsSdk: the advertising service of tests and of the player.
//
// Behaviour
// - `initialize` raises `initialised` at once, every time it is called.
// - A load is answered at once: `loaded` with a fresh ad-information record while the fill is on (the
//   default) and no failure is queued for that kind, else `loadFailed` (code 204, "No fill"). A queued
//   failure (`failNextLoad`) is used up by one load.
// - `show*` of a ready ad raises `displayed` and makes it the ad on screen; of an ad that is not ready,
//   `displayFailed`. The ad on screen stays until `close` (raises `hidden`).
// - `grantReward` raises `rewardReceived` for the rewarded video on screen with that ad's record, so two
//   grants carry the same record; `click` and `payRevenue` raise those events for the ad on screen.
// - Every request and event is passed to the trace as a short text, e.g. "show rewarded", "load failed
//   interstitial", "close rewarded" (the player prints them as "ads ..." lines). The key and the unit ids
//   are never traced: they are account settings.

#include "casework/engine/services/AdsSdk.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace casework {

enum class AdKind { Interstitial, Rewarded };

/// "interstitial" or "rewarded".
std::string_view toString(AdKind kind);

class SimulatedAdsSdk : public AdsSdk {
public:
    using Trace = std::function<void(std::string_view line)>;

    void setSdkKey(const std::string& key) override;
    void initialize() override;
    void loadInterstitial(const std::string& adUnitId) override { load(AdKind::Interstitial, adUnitId); }
    bool isInterstitialReady(const std::string& adUnitId) const override;
    void showInterstitial(const std::string& adUnitId) override { show(AdKind::Interstitial, adUnitId); }
    void loadRewarded(const std::string& adUnitId) override { load(AdKind::Rewarded, adUnitId); }
    bool isRewardedReady(const std::string& adUnitId) const override;
    void showRewarded(const std::string& adUnitId) override { show(AdKind::Rewarded, adUnitId); }

    /// Whether loads are filled (true by default).
    void setFill(bool on) { fill_ = on; }
    /// The next load of `kind` fails (one load per call).
    void failNextLoad(AdKind kind) { ++unit(kind).queuedFailures; }

    /// Closes the ad on screen (raises `hidden`). False when none is on screen.
    bool close();
    /// Grants the reward of the rewarded video on screen. False when none is on screen.
    bool grantReward(AdReward reward = {"coins", 1});
    /// Clicks / pays revenue for the ad on screen. False when none is on screen.
    bool click();
    bool payRevenue();

    void setTrace(Trace trace) { trace_ = std::move(trace); }
    bool keySet() const { return !key_.empty(); }
    int initializeCalls() const { return initializeCalls_; }
    int loadRequests(AdKind kind) const { return unitConst(kind).loadRequests; }
    int showRequests(AdKind kind) const { return unitConst(kind).showRequests; }
    /// The kind of the ad on screen, if any.
    std::optional<AdKind> onScreen() const { return onScreen_; }

private:
    struct Unit {
        std::string id;  ///< the unit id last used (never traced)
        AdInfoPtr ready; ///< the loaded ad, if any
        int queuedFailures = 0;
        int loadRequests = 0;
        int showRequests = 0;
    };
    Unit& unit(AdKind kind) { return kind == AdKind::Interstitial ? interstitial_ : rewarded_; }
    const Unit& unitConst(AdKind kind) const {
        return kind == AdKind::Interstitial ? interstitial_ : rewarded_;
    }
    AdUnitEvents& events(AdKind kind) { return kind == AdKind::Interstitial ? interstitial : rewarded; }
    void load(AdKind kind, const std::string& adUnitId);
    void show(AdKind kind, const std::string& adUnitId);
    void trace(std::string_view what, AdKind kind) const;

    std::string key_; ///< secret: kept only to tell that one was set
    bool fill_ = true;
    int initializeCalls_ = 0;
    int adsServed_ = 0;
    Unit interstitial_, rewarded_;
    std::optional<AdKind> onScreen_;
    AdInfoPtr onScreenInfo_;
    Trace trace_;
};

} // namespace casework
