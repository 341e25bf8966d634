#pragma once
// AdsSdk: the game's view of an advertising mediation service. The ad front (AdsManager) and the analytics
// front talk to whatever implementation the host installs with `world.setService<AdsSdk>(...)`; tests and
// the player install the simulated one (SimulatedAdsSdk.h).
//
// Contract
// - `setSdkKey` then `initialize` start the service; it raises `initialised` once it is ready (possibly
//   later, never from inside `initialize` for a real service; the simulated one documents its own timing).
// - Per ad unit id: `load*` answers later with `loaded` or `loadFailed` for that unit; `is*Ready` is true
//   while a loaded ad can be shown; `show*` shows it and raises the display events.
// - Every event carries the unit id and the ad-information record of the ad (load failed: an error record
//   instead; display failed: both). The record is shared: two events about the same ad carry the very same
//   record (pointer identity), which is how a receiver tells a repeated reward from a new one.
// - Events are raised on the engine's main thread.
// - An implementation installed in a World must outlive it (scripts unsubscribe from it when destroyed).
// - The key and the unit ids are account settings: implementations must never write them to a log or a
//   transcript.

#include "casework/engine/core/Signal.h"

#include <memory>
#include <string>

namespace casework {

/// What the service tells about one ad. Receivers compare records by identity, not by content.
struct AdInfo {
    std::string network;    ///< the ad network that filled the request (free text)
    std::string creativeId; ///< the creative shown (free text)
};
using AdInfoPtr = std::shared_ptr<const AdInfo>;

/// Why a load or a display failed.
struct AdError {
    int code = 0;
    std::string message;
};

/// The reward granted by a rewarded video.
struct AdReward {
    std::string label;
    int amount = 0;
};

/// Configuration record passed with the initialised event (the game does not read it).
struct AdSdkConfiguration {
    std::string countryCode;
};

/// The events of one kind of ad unit. `displayed` and `rewardReceived` are raised for rewarded videos only
/// by the simulated service; interstitials may raise `displayed` too.
struct AdUnitEvents {
    Signal<const std::string&, const AdInfoPtr&> loaded;
    Signal<const std::string&, const AdError&> loadFailed;
    Signal<const std::string&, const AdError&, const AdInfoPtr&> displayFailed;
    Signal<const std::string&, const AdInfoPtr&> displayed;
    Signal<const std::string&, const AdInfoPtr&> hidden;
    Signal<const std::string&, const AdInfoPtr&> revenuePaid;
    Signal<const std::string&, const AdInfoPtr&> clicked;
    Signal<const std::string&, const AdReward&, const AdInfoPtr&> rewardReceived;

    /// Removes every subscription of `owner` from every event of the unit.
    template <class T>
    void unsubscribeAll(const T* owner) {
        loaded.unsubscribeAll(owner);
        loadFailed.unsubscribeAll(owner);
        displayFailed.unsubscribeAll(owner);
        displayed.unsubscribeAll(owner);
        hidden.unsubscribeAll(owner);
        revenuePaid.unsubscribeAll(owner);
        clicked.unsubscribeAll(owner);
        rewardReceived.unsubscribeAll(owner);
    }
};

/// The advertising settings of the game's account: the SDK key and the two ad unit ids. The host fills
/// them from the game manifest and installs them with `world.setService<AdsSettings>(...)`. Secret: never
/// logged, never shown in an inspector or transcript.
struct AdsSettings {
    std::string sdkKey;
    std::string interstitialAdUnitId;
    std::string rewardedAdUnitId;
};

class AdsSdk {
public:
    virtual ~AdsSdk() = default;

    /// Raised once the service is ready after `initialize`.
    Signal<const AdSdkConfiguration&> initialised;
    AdUnitEvents interstitial;
    AdUnitEvents rewarded;

    virtual void setSdkKey(const std::string& key) = 0;
    /// Starts the service (no ad unit list is passed).
    virtual void initialize() = 0;

    virtual void loadInterstitial(const std::string& adUnitId) = 0;
    [[nodiscard]] virtual bool isInterstitialReady(const std::string& adUnitId) const = 0;
    /// Shows the loaded interstitial of the unit (no placement).
    virtual void showInterstitial(const std::string& adUnitId) = 0;

    virtual void loadRewarded(const std::string& adUnitId) = 0;
    [[nodiscard]] virtual bool isRewardedReady(const std::string& adUnitId) const = 0;
    /// Shows the loaded rewarded video of the unit (no placement).
    virtual void showRewarded(const std::string& adUnitId) = 0;

protected:
    AdsSdk() = default;
    AdsSdk(const AdsSdk&) = delete;
    AdsSdk& operator=(const AdsSdk&) = delete;
};

} // namespace casework
