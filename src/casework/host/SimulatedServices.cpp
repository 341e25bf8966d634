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

std::string checkAds(const std::vector<std::string>& args) {
    if (args.size() == 1 &&
        (args[0] == "reward" || args[0] == "close" || args[0] == "click" || args[0] == "revenue"))
        return {};
    if (args.size() == 2 && args[0] == "fail" && kindOf(args[1])) return {};
    if (args.size() == 2 && args[0] == "fill" && (args[1] == "on" || args[1] == "off")) return {};
    return std::string("expected ") + kAdsUsage;
}

std::string runAds(World& world, const std::vector<std::string>& args) {
    if (std::string problem = checkAds(args); !problem.empty()) return problem;
    auto* ads = dynamic_cast<SimulatedAdsSdk*>(world.service<AdsSdk>());
    if (!ads) return "ads: the advertising service is not the simulated one";
    const std::string& what = args[0];
    if (what == "fail") {
        ads->failNextLoad(*kindOf(args[1]));
        return {};
    }
    if (what == "fill") {
        ads->setFill(args[1] == "on");
        return {};
    }
    bool done = false;
    if (what == "reward")
        done = ads->grantReward();
    else if (what == "close")
        done = ads->close();
    else if (what == "click")
        done = ads->click();
    else
        done = ads->payRevenue();
    return done ? std::string() : "ads " + what + ": no advertisement is on screen";
}

std::string checkSocial(const std::vector<std::string>& args) {
    if (args.size() == 1 && (args[0] == "hide" || args[0] == "show" || args[0] == "initfail")) return {};
    return std::string("expected ") + kSocialUsage;
}

std::string runSocial(World& world, const std::vector<std::string>& args) {
    if (std::string problem = checkSocial(args); !problem.empty()) return problem;
    auto* social = dynamic_cast<SimulatedSocialSdk*>(world.service<SocialSdk>());
    if (!social) return "social: the social service is not the simulated one";
    if (args[0] == "hide")
        social->hideGame();
    else if (args[0] == "show")
        social->showGame();
    else
        social->failNextInit();
    return {};
}

[[maybe_unused]] const bool registered =
    (HostSetup::add("services", install), TimelineActions::add("ads", kAdsUsage, runAds, checkAds),
     TimelineActions::add("social", kSocialUsage, runSocial, checkSocial), true);

} // namespace
} // namespace casework
