// The simulated outside services of a headless host: the player installs them in every World through
// HostSetup, their activity goes to the transcript, and the timeline verbs "ads" and "social" drive what a
// real service or a real player would do (fill, failures, closing an ad, granting a reward, covering the
// game).

#include "casework/engine/core/World.h"
#include "casework/host/HostSetup.h"
#include "casework/host/SimulatedAdsSdk.h"
#include "casework/host/SimulatedMobileAnalytics.h"
#include "casework/host/SimulatedSocialSdk.h"
#include "casework/host/TimelineActions.h"
#include "casework/host/TranscriptSink.h"

#include <memory>
#include <optional>

namespace casework {
namespace {

struct SimulatedServices {
    SimulatedAdsSdk ads;
    SimulatedSocialSdk social;
    SimulatedMobileAnalytics analytics;
};

std::shared_ptr<void> install(World& world) {
    auto services = std::make_shared<SimulatedServices>();
    // The sink is looked up per line: the host may install it after the services.
    services->ads.setTrace([&world](std::string_view text) {
        if (auto* sink = world.service<TranscriptSink>()) sink->record("ads", text);
    });
    services->social.setTrace([&world](std::string_view text) {
        if (auto* sink = world.service<TranscriptSink>()) sink->record("social", text);
    });
    services->analytics.setTrace([&world](std::string_view name, std::string_view json) {
        if (auto* sink = world.service<TranscriptSink>()) sink->analytics(name, json);
    });
    world.setService<AdsSdk>(&services->ads);
    world.setService<SocialSdk>(&services->social);
    world.setService<MobileAnalytics>(&services->analytics);
    return services;
}

std::optional<AdKind> kindOf(const std::string& word) {
    if (word == "interstitial") return AdKind::Interstitial;
    if (word == "rewarded") return AdKind::Rewarded;
    return std::nullopt;
}

constexpr const char* kAdsUsage =
    "ads reward | close | click | revenue | fail interstitial|rewarded | fill on|off";
constexpr const char* kSocialUsage = "social hide | show | initfail";

SimulatedAdsSdk* simulatedAds(World& world) {
    return dynamic_cast<SimulatedAdsSdk*>(world.service<AdsSdk>());
}

// The verbs that act on the advertisement on screen: true when there was one.
using OnScreen = bool (*)(SimulatedAdsSdk&);
OnScreen onScreenVerb(const std::string& word) {
    if (word == "reward") return [](SimulatedAdsSdk& ads) { return ads.grantReward(); };
    if (word == "close") return [](SimulatedAdsSdk& ads) { return ads.close(); };
    if (word == "click") return [](SimulatedAdsSdk& ads) { return ads.click(); };
    if (word == "revenue") return [](SimulatedAdsSdk& ads) { return ads.payRevenue(); };
    return nullptr;
}

// Runs `act` on the simulated advertising SDK, or says that the installed one is not simulated.
template <class Act>
TimelineRun onAds(Act act) {
    return [act](TimelineContext& cx) {
        SimulatedAdsSdk* ads = simulatedAds(cx.world);
        if (!ads) return ActionOutcome::problem("the advertising service is not the simulated one");
        return act(*ads);
    };
}

std::string parseAds(const TimelineArgs& a, TimelineRun& run) {
    const std::vector<std::string>& w = a.words;
    if (w.size() == 1) {
        if (const OnScreen verb = onScreenVerb(w[0])) {
            run = onAds([verb](SimulatedAdsSdk& ads) {
                return verb(ads) ? ActionOutcome::done()
                                 : ActionOutcome::problem("no advertisement is on screen");
            });
            return {};
        }
    }
    if (w.size() == 2 && w[0] == "fail") {
        if (const std::optional<AdKind> kind = kindOf(w[1])) {
            run = onAds([kind = *kind](SimulatedAdsSdk& ads) {
                ads.failNextLoad(kind);
                return ActionOutcome::done();
            });
            return {};
        }
    }
    if (w.size() == 2 && w[0] == "fill" && (w[1] == "on" || w[1] == "off")) {
        run = onAds([on = w[1] == "on"](SimulatedAdsSdk& ads) {
            ads.setFill(on);
            return ActionOutcome::done();
        });
        return {};
    }
    return std::string("expected ") + kAdsUsage;
}

std::string parseSocial(const TimelineArgs& a, TimelineRun& run) {
    if (a.words.size() != 1) return std::string("expected ") + kSocialUsage;
    void (SimulatedSocialSdk::*act)() = nullptr;
    if (a.words[0] == "hide") act = &SimulatedSocialSdk::hideGame;
    if (a.words[0] == "show") act = &SimulatedSocialSdk::showGame;
    if (a.words[0] == "initfail") act = &SimulatedSocialSdk::failNextInit;
    if (!act) return std::string("expected ") + kSocialUsage;
    run = [act](TimelineContext& cx) {
        auto* social = dynamic_cast<SimulatedSocialSdk*>(cx.world.service<SocialSdk>());
        if (!social) return ActionOutcome::problem("the social service is not the simulated one");
        (social->*act)();
        return ActionOutcome::done();
    };
    return {};
}

[[maybe_unused]] const bool registered =
    (HostSetup::add("services", install), TimelineActions::add("ads", kAdsUsage, parseAds),
     TimelineActions::add("social", kSocialUsage, parseSocial), true);

} // namespace
} // namespace casework
