// Lint rules about scenarios: ids that name no scenario or entry, and entries no path from the start
// reaches.
#include "casework/lint/LintRules.h"
#include "casework/scenario/EventsSystem.h"

#include <fmt/format.h>

#include <unordered_map>

namespace casework {
namespace {

void check(const EventsSystem& runner, ComponentCheck& check) {
    NameIndex scenarios;
    for (const auto& s : runner.Scenarios)
        scenarios.add(s.id);
    // A runner whose scenario is chosen later by SetScenarioIndex may start with any index.
    const bool branched = !check.callsTo(runner, "SetScenarioIndex").empty();
    const bool started = scenarios.contains(runner.ScenarioIndex) || branched;
    if (!runner.Scenarios.empty() && !started)
        check.report("CW103", "ScenarioIndex",
                     fmt::format("ScenarioIndex \"{}\" names no scenario: the level never starts",
                                 runner.ScenarioIndex),
                     scenarios.hint(runner.ScenarioIndex));
    for (std::size_t s = 0; s < runner.Scenarios.size(); ++s) {
        const EventsSystem::Scenario& scenario = runner.Scenarios[s];
        NameIndex entries;
        std::unordered_map<std::string, std::size_t>
            firstWithId; // the first entry of an id is the one played
        for (std::size_t e = 0; e < scenario.EventsSettings.size(); ++e) {
            entries.add(scenario.EventsSettings[e].id);
            firstWithId.try_emplace(scenario.EventsSettings[e].id, e);
        }
        std::vector<bool> reached(scenario.EventsSettings.size(), false);
        for (std::size_t e = 0; started && !scenario.EventsSettings.empty() && !reached[e];) {
            reached[e] = true;
            const auto& next = scenario.EventsSettings[e].NextEventsID;
            if (!next) break;
            auto it = firstWithId.find(*next);
            if (it == firstWithId.end()) break;
            e = it->second;
        }
        for (std::size_t e = 0; e < scenario.EventsSettings.size(); ++e) {
            const EventsSystem::EventSettings& entry = scenario.EventsSettings[e];
            const std::string at = fmt::format("Scenarios[{}].EventsSettings[{}]", s, e);
            if (entry.NextEventsID && !entries.contains(*entry.NextEventsID))
                check.report(
                    "CW104", at + ".NextEventsID",
                    fmt::format("entry \"{}\" goes on to \"{}\", which is no entry of scenario \"{}\"",
                                entry.id, *entry.NextEventsID, scenario.id),
                    entries.hint(*entry.NextEventsID));
            if (started && !reached[e])
                check.report(
                    "CW201", at + ".id",
                    fmt::format("entry \"{}\" of scenario \"{}\" is never reached from its first entry",
                                entry.id, scenario.id));
        }
    }
}

const bool registered = [] {
    LintRules::code({"CW103", "unknown-scenario", "a ScenarioIndex or SetScenarioIndex names no scenario"});
    LintRules::code({"CW104", "unknown-entry", "a NextEventsID names no entry of its scenario"});
    LintRules::code(
        {"CW201", "unreached-entry", "a scenario entry that no chain of next ids from the first reaches"});
    LintRules::names<EventsSystem>("SetScenarioIndex", "CW103", "scenario",
                                   [](const EventsSystem& runner, NameIndex& out) {
                                       for (const auto& s : runner.Scenarios)
                                           out.add(s.id);
                                   });
    LintRules::on<EventsSystem>(check);
    return true;
}();

} // namespace
} // namespace casework
