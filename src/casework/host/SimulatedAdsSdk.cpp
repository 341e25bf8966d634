/*
 * Each ad kind has its own Unit with the loaded ad and counters, while both share one screen slot,
 * onScreen_ with onScreenInfo_. load() fills the unit, show() moves its record into the slot, and
 * close() frees the slot; the other actions only read it. State changes come before the event is
 * raised, so a handler that calls back in meets the new state.
 */
#include "casework/host/SimulatedAdsSdk.h"

namespace casework {

std::string_view toString(AdKind kind) {
    return kind == AdKind::Interstitial ? "interstitial" : "rewarded";
}

void SimulatedAdsSdk::trace(std::string_view what, AdKind kind) const {
    if (trace_) trace_(std::string(what) + " " + std::string(toString(kind)));
}

void SimulatedAdsSdk::setSdkKey(const std::string& key) {
    key_ = key;
}

void SimulatedAdsSdk::initialize() {
    ++initializeCalls_;
    if (trace_) trace_("initialised");
    initialised.raise(AdSdkConfiguration{"ZZ"});
}

bool SimulatedAdsSdk::isInterstitialReady(const std::string& adUnitId) const {
    return interstitial_.ready && interstitial_.id == adUnitId;
}

bool SimulatedAdsSdk::isRewardedReady(const std::string& adUnitId) const {
    return rewarded_.ready && rewarded_.id == adUnitId;
}

void SimulatedAdsSdk::load(AdKind kind, const std::string& adUnitId) {
    Unit& u = unit(kind);
    ++u.loadRequests;
    u.id = adUnitId;
    const bool fails = !fill_ || u.queuedFailures > 0;
    // Used up even when the fill is off and the load would fail anyway.
    if (u.queuedFailures > 0) --u.queuedFailures;
    if (fails) {
        // A failed load also discards an ad of this kind that was ready before.
        u.ready = nullptr;
        trace("load failed", kind);
        events(kind).loadFailed.raise(adUnitId, AdError{204, "No fill"});
        return;
    }
    ++adsServed_;
    // The number runs across both kinds: an interstitial then a rewarded load give creative-1 and
    // creative-2.
    u.ready = std::make_shared<const AdInfo>(AdInfo{"simulated", "creative-" + std::to_string(adsServed_)});
    trace("loaded", kind);
    events(kind).loaded.raise(adUnitId, u.ready);
}

void SimulatedAdsSdk::show(AdKind kind, const std::string& adUnitId) {
    Unit& u = unit(kind);
    ++u.showRequests;
    // An ad of either kind on screen blocks this one. The refused ad stays ready for a later show.
    if (!u.ready || u.id != adUnitId || onScreen_) {
        trace("display failed", kind);
        events(kind).displayFailed.raise(adUnitId, AdError{-1, "Ad not ready"}, u.ready);
        return;
    }
    onScreen_ = kind;
    // Showing uses the ad up, so the next show of this kind needs another load.
    onScreenInfo_ = std::move(u.ready);
    u.ready = nullptr;
    trace("show", kind);
    events(kind).displayed.raise(adUnitId, onScreenInfo_);
}

bool SimulatedAdsSdk::close() {
    if (!onScreen_) return false;
    const AdKind kind = *onScreen_;
    // Copied, and the slot freed, before the event, so a handler may show the next ad while this
    // record stays intact.
    const AdInfoPtr info = onScreenInfo_;
    onScreen_.reset();
    trace("close", kind);
    events(kind).hidden.raise(unit(kind).id, info);
    return true;
}

bool SimulatedAdsSdk::grantReward(AdReward reward) {
    // An empty optional differs from any kind, so this also covers no ad on screen.
    if (onScreen_ != AdKind::Rewarded) return false;
    trace("reward", AdKind::Rewarded);
    rewarded.rewardReceived.raise(rewarded_.id, reward, onScreenInfo_);
    return true;
}

bool SimulatedAdsSdk::click() {
    if (!onScreen_) return false;
    trace("click", *onScreen_);
    events(*onScreen_).clicked.raise(unit(*onScreen_).id, onScreenInfo_);
    return true;
}

bool SimulatedAdsSdk::payRevenue() {
    if (!onScreen_) return false;
    trace("revenue", *onScreen_);
    events(*onScreen_).revenuePaid.raise(unit(*onScreen_).id, onScreenInfo_);
    return true;
}

} // namespace casework
