#pragma once
// SimulatedSocialSdk: the social network service of tests and of the player. Initialisation completes at
// once (calling the completion callback from inside `init`) and succeeds unless a failure was requested;
// the hide callback is driven by `hideGame` / `showGame` (the player's timeline verbs "social hide" and
// "social show"). Every call is kept and passed to the trace as a line:
//   "social init ok" / "social init failed", "social activate", "social <event> {"<key>":"<value>"}",
//   "social hide", "social show".

#include "casework/engine/services/SocialSdk.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace casework {

class SimulatedSocialSdk : public SocialSdk {
public:
    struct LoggedEvent {
        std::string name;
        Parameters parameters;
    };
    using Trace = std::function<void(std::string_view line)>;

    bool isInitialised() const override { return initialised_; }
    void init(InitCallback initCallback, HideCallback hideCallback) override;
    void activateApp() override;
    void logAppEvent(const std::string& name, const Parameters& parameters) override;

    /// The next `init` fails (once).
    void failNextInit() { failNextInit_ = true; }
    /// Covers the game: calls the hide callback with false. Does nothing before an `init`.
    void hideGame();
    /// Uncovers the game: calls the hide callback with true. Does nothing before an `init`.
    void showGame();

    void setTrace(Trace trace) { trace_ = std::move(trace); }
    int initCalls() const { return initCalls_; }
    int activations() const { return activations_; }
    const std::vector<LoggedEvent>& events() const { return events_; }

private:
    void trace(const std::string& line) const;

    bool initialised_ = false;
    bool failNextInit_ = false;
    int initCalls_ = 0;
    int activations_ = 0;
    HideCallback hide_;
    std::vector<LoggedEvent> events_;
    Trace trace_;
};

} // namespace casework
