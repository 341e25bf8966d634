/*
 * Answers the social calls at once, from stored flags, counters and callbacks, and writes a trace
 * line for what happened. init stores the hide callback that hideGame and showGame later call.
 */
#include "casework/host/SimulatedSocialSdk.h"

#include "casework/engine/services/MobileAnalytics.h"

namespace casework {

void SimulatedSocialSdk::trace(const std::string& line) const {
    if (trace_) trace_(line);
}

void SimulatedSocialSdk::init(InitCallback initCallback, HideCallback hideCallback) {
    ++initCalls_;
    hide_ = std::move(hideCallback);
    // The failure request is used up here: after failNextInit the first init fails and the next
    // succeeds.
    initialised_ = !failNextInit_;
    failNextInit_ = false;
    trace(initialised_ ? "init ok" : "init failed");
    // Called on failure too, and last, so the callback can already read the outcome from
    // isInitialised.
    if (initCallback) initCallback();
}

void SimulatedSocialSdk::activateApp() {
    ++activations_;
    trace("activate");
}

void SimulatedSocialSdk::logAppEvent(const std::string& name, const Parameters& parameters) {
    AnalyticsParams shown;
    for (const auto& [key, value] : parameters)
        shown.emplace_back(key, std::optional<std::string>(value));
    trace(name + " " + MobileAnalytics::toJson(shown));
    events_.push_back({name, parameters});
}

void SimulatedSocialSdk::hideGame() {
    if (!hide_) return;
    trace("hide");
    hide_(false);
}

void SimulatedSocialSdk::showGame() {
    if (!hide_) return;
    trace("show");
    hide_(true);
}

} // namespace casework
