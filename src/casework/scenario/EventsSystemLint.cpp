// Lint rules about scenarios: ids that name no scenario or entry, ids given twice, entries no path from
// the start reaches, steps that can never end, and loops that never leave.
#include "casework/lint/LintRules.h"
#include "casework/scenario/EventsSystem.h"

#include <fmt/format.h>

#include <unordered_map>

namespace casework {
namespace {

// What lets a level out of a loop of entries: a branch to another scenario, or the level's end or restart.
bool hasWayOut(const ComponentCheck& check) {
    return check.anyCall({"SetScenarioIndex", "EndLevel", "RestartLevel"});
}

void checkScenario(const EventsSystem::Scenario& scenario, std::size_t s, bool started,
                   ComponentCheck& check) {
    const auto& entries = scenario.EventsSettings;
    NameIndex ids;
    std::unordered_map<std::string, std::size_t> firstWithId; // the first entry of an id is the one played
    for (std::size_t e = 0; e < entries.size(); ++e) {
        ids.add(entries[e].id);
        const auto [first, fresh] = firstWithId.try_emplace(entries[e].id, e);
        if (!fresh)
            check.report("CW204", fmt::format("Scenarios[{}].EventsSettings[{}].id", s, e),
                         fmt::format("entry id \"{}\" is also entry {}'s in scenario \"{}\": a next id "
                                     "only ever reaches the first, so this one never plays",
                                     entries[e].id, first->second, scenario.id),
                         "give the entry an id of its own");
    }
    // The chain of next ids from the first entry: each entry has one successor, so the chain either ends or
    // comes back to an entry it has played (a loop).
    std::vector<bool> reached(entries.size(), false);
    std::size_t e = 0;
    for (bool go = started && !entries.empty(); go;) {
        reached[e] = true;
        const auto& next = entries[e].NextEventsID;
        auto it = next ? firstWithId.find(*next) : firstWithId.end();
        if (it == firstWithId.end()) break;
        if (reached[it->second]) {
            if (!hasWayOut(check))
                check.report(
                    "CW203", fmt::format("Scenarios[{}].EventsSettings[{}].NextEventsID", s, e),
                    fmt::format("entry \"{}\" goes back to \"{}\": scenario \"{}\" loops forever, and "
                                "nothing branches, ends or restarts the level",
                                entries[e].id, *next, scenario.id),
                    "end the loop with an entry without NextEventsID, or bind SetScenarioIndex, "
                    "EndLevel or RestartLevel");
            break;
        }
        e = it->second;
    }
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const EventsSystem::EventSettings& entry = entries[k];
        const std::string at = fmt::format("Scenarios[{}].EventsSettings[{}]", s, k);
        if (entry.NextEventsID && !ids.contains(*entry.NextEventsID))
            check.report("CW104", at + ".NextEventsID",
                         fmt::format("entry \"{}\" goes on to \"{}\", which is no entry of scenario \"{}\"",
                                     entry.id, *entry.NextEventsID, scenario.id),
                         ids.hint(*entry.NextEventsID));
        if (started && !reached[k])
            check.report("CW201", at + ".id",
                         fmt::format("entry \"{}\" of scenario \"{}\" is never reached from its first entry",
                                     entry.id, scenario.id));
        if (!entry.Event || !reached[k]) continue;
        if (const std::string why = LintRules::whyNeverEnds(*entry.Event, check); !why.empty())
            check.report("CW202", at + ".Event",
                         fmt::format("the step of entry \"{}\" never ends: {}", entry.id, why));
    }
}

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
    std::unordered_map<std::string, std::size_t> firstWithId;
    for (std::size_t s = 0; s < runner.Scenarios.size(); ++s)
        if (const auto [first, fresh] = firstWithId.try_emplace(runner.Scenarios[s].id, s); !fresh)
            check.report(
                "CW205", fmt::format("Scenarios[{}].id", s),
                fmt::format("scenario \"{}\" is also Scenarios[{}]: choosing it starts both at once, "
                            "each on its own chain of entries",
                            runner.Scenarios[s].id, first->second),
                "give the scenario a name of its own");
    for (std::size_t s = 0; s < runner.Scenarios.size(); ++s)
        checkScenario(runner.Scenarios[s], s, started, check);
}

const StaticRegistration registered([] {
    LintRules::code({"CW103", "unknown-scenario", "a ScenarioIndex or SetScenarioIndex names no scenario"});
    LintRules::code({"CW104", "unknown-entry", "a NextEventsID names no entry of its scenario"});
    LintRules::code(
        {"CW201", "unreached-entry", "a scenario entry that no chain of next ids from the first reaches"});
    LintRules::code({"CW202", "step-never-ends", "the step of a reached entry has no way to end"});
    LintRules::code({"CW203", "endless-loop", "the scenario loops with no branch, level end or restart"});
    LintRules::code({"CW204", "duplicate-entry", "two entries of one scenario with the same id"});
    LintRules::code({"CW205", "duplicate-scenario", "two scenarios of one runner with the same id"});
    LintRules::names<EventsSystem>("SetScenarioIndex", "CW103", "scenario",
                                   [](const EventsSystem& runner, NameIndex& out) {
                                       for (const auto& s : runner.Scenarios)
                                           out.add(s.id);
                                   });
    LintRules::on<EventsSystem>(check);
    // A bare Event is a gate: only a binding of its EndEvent ends it.
    LintRules::stepEnd<Event>([](const Event& gate, const ComponentCheck& scene) {
        return scene.callsTo(gate, "EndEvent").empty()
                   ? std::string("it is a bare Event, and no binding calls its EndEvent")
                   : std::string();
    });
});

} // namespace
} // namespace casework
