#pragma once
// A World with the simulated outside services installed (advertising, social, mobile analytics) and the
// advertising settings, plus one journal in which the log lines and every service call appear in order:
//   "info: LevelCount:1 ...", "social Level Started {"Start":"1"}", "analytics level_start {...}",
//   "ads show rewarded".
// The services are declared before the World so that they outlive it, as the engine requires.

#include "casework/engine/core/World.h"
#include "casework/engine/services/AdsSdk.h"
#include "casework/host/SimulatedAdsSdk.h"
#include "casework/host/SimulatedMobileAnalytics.h"
#include "casework/host/SimulatedSocialSdk.h"

#include <string>
#include <vector>

namespace casework::test {

struct ServiceHost {
    SimulatedAdsSdk ads;
    SimulatedSocialSdk social;
    SimulatedMobileAnalytics analytics;
    AdsSettings settings{"test-sdk-key", "0123456789abcdef", "fedcba9876543210"};
    std::vector<std::string> journal;
    World world;

    explicit ServiceHost(WorldSettings worldSettings = {}) : world(worldSettings) {
        ads.setTrace([this](std::string_view text) { journal.push_back("ads " + std::string(text)); });
        social.setTrace([this](std::string_view text) { journal.push_back("social " + std::string(text)); });
        analytics.setTrace([this](std::string_view name, std::string_view json) {
            journal.push_back("analytics " + std::string(name) + " " + std::string(json));
        });
        world.log().addSink([this](LogLevel level, std::string_view text) {
            journal.push_back(std::string(toString(level)) + ": " + std::string(text));
        });
        world.setService<AdsSdk>(&ads);
        world.setService<SocialSdk>(&social);
        world.setService<MobileAnalytics>(&analytics);
        world.setService<AdsSettings>(&settings);
    }

    /// The journal entries that start with `prefix`, in order.
    std::vector<std::string> entries(std::string_view prefix) const {
        std::vector<std::string> found;
        for (const std::string& e : journal)
            if (e.starts_with(prefix)) found.push_back(e);
        return found;
    }
    /// Runs `count` frames of `seconds` each.
    void frames(int count, float seconds = 0.02f) {
        for (int i = 0; i < count; ++i)
            world.frame(seconds);
    }
};

} // namespace casework::test
