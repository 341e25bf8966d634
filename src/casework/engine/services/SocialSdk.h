#pragma once
// SocialSdk: the game's view of a social network service that records app activations and app events and
// may cover the game with its own interface. Installed by the host with `world.setService<SocialSdk>(...)`;
// tests and the player use SimulatedSocialSdk.h.
//
// Contract
// - `init` starts the service; it calls `initCallback` once it is done (successfully or not; the caller
//   asks `isInitialised` to tell), and `hideCallback(isGameShown)` whenever it hides (false) or shows
//   (true) the game. Callbacks run on the engine's main thread. A later `init` replaces both callbacks.
// - `activateApp` records an app activation; `logAppEvent` sends an event (no value to sum) with string
//   parameters, whether or not the service is initialised.

#include <functional>
#include <map>
#include <string>

namespace casework {

class SocialSdk {
public:
    using InitCallback = std::function<void()>;
    using HideCallback = std::function<void(bool isGameShown)>;
    using Parameters = std::map<std::string, std::string>;

    virtual ~SocialSdk() = default;

    /// True once an initialisation has succeeded.
    [[nodiscard]] virtual bool isInitialised() const = 0;
    /// Starts the initialisation (no authentication response is requested).
    virtual void init(InitCallback initCallback, HideCallback hideCallback) = 0;
    virtual void activateApp() = 0;
    virtual void logAppEvent(const std::string& name, const Parameters& parameters) = 0;

protected:
    SocialSdk() = default;
    SocialSdk(const SocialSdk&) = delete;
    SocialSdk& operator=(const SocialSdk&) = delete;
};

} // namespace casework
