// Lint rules about the advertisement step: a scenario entry whose only way on is a rewarded video.
#include "casework/lint/LintRules.h"
#include "casework/scenario/EventsSystem.h"
#include "casework/services/AdsEvent.h"

#include <fmt/format.h>

namespace casework {
namespace {

// A rewarded step ends when its video is watched to the reward, or when no video can be shown at all; a
// video closed before its reward leaves it waiting. Unless something else ends the step (a skip button or
// a timer bound to its EndEvent), the player who closes the video early is stuck.
void checkRewardedSteps(const EventsSystem& runner, ComponentCheck& check) {
    for (std::size_t s = 0; s < runner.Scenarios.size(); ++s) {
        const auto& entries = runner.Scenarios[s].EventsSettings;
        for (std::size_t e = 0; e < entries.size(); ++e) {
            const auto* step = dynamic_cast<const AdsEvent*>(entries[e].Event.get());
            if (!step || check.callsTo(*step, "StartRevord").empty() ||
                !check.callsTo(*step, "EndEvent").empty())
                continue;
            check.report(
                "CW401", fmt::format("Scenarios[{}].EventsSettings[{}].Event", s, e),
                fmt::format("the step of entry \"{}\" ends only with a rewarded video watched to its "
                            "reward: a player who closes the video early is stuck",
                            entries[e].id),
                "give the step a way on without the reward: a button or a Timer bound to its "
                "Event.EndEvent");
        }
    }
}

const StaticRegistration registered([] { LintRules::on<EventsSystem>(checkRewardedSteps); });

} // namespace
} // namespace casework
