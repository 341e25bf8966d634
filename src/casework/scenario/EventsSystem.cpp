#include "casework/scenario/EventsSystem.h"

#include "casework/engine/core/ContentFault.h"
#include "casework/engine/core/JsonText.h"
#include "casework/engine/core/TypeBuilder.h"
#include "casework/engine/core/World.h"
#include "casework/engine/core/WorldObserver.h"

#include <fmt/format.h>

namespace casework {

// The inspector shows the current entry by its id (null for none). It is runtime state, never read from
// a file.
template <>
struct Codec<EventsSystem::EventSettings*> {
    static void read(const Json&, EventsSystem::EventSettings*&, ReadContext& cx) {
        // Leaves the pointer as it was, so input cannot aim it at anything outside Scenarios.
        cx.error("the current entry is runtime state and cannot be authored");
    }
    static Json write(EventsSystem::EventSettings* const& v, WriteContext&) {
        return v ? Json(v->id) : Json();
    }
    static Json schema(SchemaContext&) {
        return {{"type", Json::array({"string", "null"})}, {"description", "id of the current entry"}};
    }
};

CASEWORK_REGISTER(EventsSystem)

namespace {
// The item reported when entry `e` of scenario `s` starts.
std::string entryItem(std::size_t s, std::ptrdiff_t e) {
    return fmt::format("Scenarios[{}].EventsSettings[{}]", s, e);
}

std::string quoted(const std::string& text) {
    return jsonText(Json(text));
}

void listReachable(const EventsSystem& runner, std::vector<ReachableItem>& out) {
    for (std::size_t s = 0; s < runner.Scenarios.size(); ++s)
        for (std::size_t e = 0; e < runner.Scenarios[s].EventsSettings.size(); ++e)
            out.push_back(
                {entryItem(s, static_cast<std::ptrdiff_t>(e)), StoryItemKind::Entry,
                 fmt::format("entry {} of scenario {}", quoted(runner.Scenarios[s].EventsSettings[e].id),
                             quoted(runner.Scenarios[s].id))});
}
} // namespace

void EventsSystem::EventSettings::describe(RecordBuilder<EventSettings>& r) {
    r.named("EventsSystem.EventSettings");
    r.authored("id", &EventSettings::id, "the entry's id within its scenario")
        .authored("Event", &EventSettings::Event,
                  "the step whose end is awaited; none makes the entry a callback list and a delay");
    r.authored("KivoEvents", &EventSettings::KivoEvents,
               "called when the entry starts (to show its objects or start its step)")
        .authored("NextEventsID", &EventSettings::NextEventsID,
                  "id of the entry that follows, in the scenario current at the advance");
    r.authored(
        "Delay", &EventSettings::Delay,
        "seconds to wait after the step ends (or the entry starts, without a step) before the next entry");
}

void EventsSystem::Scenario::describe(RecordBuilder<Scenario>& r) {
    r.named("EventsSystem.Scenario");
    r.authored("id", &Scenario::id, "the scenario's id, matched against ScenarioIndex")
        .authored("EventsSettings", &Scenario::EventsSettings,
                  "the scenario's entries; the first is where it starts");
}

void EventsSystem::describe(TypeBuilder<EventsSystem>& t) {
    t.summary("Plays a scenario: entries chained by id, each waiting for its step's end and a delay.");
    t.authored("ScenarioIndex", &EventsSystem::ScenarioIndex, "id of the scenario to play")
        .authored("Scenarios", &EventsSystem::Scenarios, "every scenario of the scene");
    t.trackLive(); // hosts that wait for an entry ask where the runners stand before every frame
    t.runtime("CurretEvent", &EventsSystem::CurretEvent);
    t.runtime("CurretDelay", &EventsSystem::CurretDelay).runtime("EndTimer", &EventsSystem::EndTimer);
    t.operation("SetScenarioIndex", &EventsSystem::SetScenarioIndex);
    t.reachable(listReachable);
}

void EventsSystem::SetScenarioIndex(const std::string& Index) {
    // Stored before the scan, because StartScenario takes no argument and compares each scenario
    // with this field.
    ScenarioIndex = Index;
    StartScenario();
}

void EventsSystem::StartScenario() {
    bool found = false;
    // Indices, not iterators: a callback list may branch again (SetScenarioIndex) while the scan runs, and
    // each scenario is compared with the id chosen at that moment.
    for (std::size_t s = 0; s < Scenarios.size(); ++s) {
        Scenario& scenario = Scenarios[s];
        if (scenario.id != ScenarioIndex) continue;
        found = true;
        if (scenario.EventsSettings.empty()) {
            contentFault(
                *this, fmt::format("scenario \"{}\" has no entries (index 0 is out of range)", scenario.id));
            return;
        }
        EventSettings& first = scenario.EventsSettings.front();
        trace("scenario \"{}\" started at entry \"{}\"", scenario.id, first.id);
        reached([s] { return entryItem(s, 0); });
        if (first.Event)
            first.Event->OnEndEvent.subscribe<&EventsSystem::StartTimer>(this);
        else
            StartTimer(); // still sees the previous entry's Delay, if there is one
        first.KivoEvents.invoke();
        CurretEvent = &first;
    }
    if (!found) trace("no scenario \"{}\" to start", ScenarioIndex);
}

void EventsSystem::StartTimer() {
    // Without a current entry the countdown keeps its value, which is 0 at creation. A step that
    // signals its end again before the advance reloads the full delay.
    if (CurretEvent) CurretDelay = CurretEvent->Delay;
    EndTimer = false;
    trace("countdown armed {:g} s", CurretDelay);
}

void EventsSystem::onFixedStep() {
    // Tested before subtracting: with a Delay of 1 s and steps of 0.25 s, four steps bring the
    // countdown to 0 and the fifth advances.
    if (CurretDelay <= 0.0f && !EndTimer) {
        // Disarmed before the call, because NextEvent arms the countdown again for an entry
        // without a step; disarming afterwards would cancel that new wait.
        EndTimer = true;
        NextEvent();
        return;
    }
    // Also runs while disarmed, so the value may sink below zero during a long step; StartTimer
    // overwrites it when that step ends.
    CurretDelay -= world().deltaTime();
}

void EventsSystem::NextEvent() {
    // An armed countdown always comes with a current entry once the start procedure has finished; the
    // test keeps a runner whose state was set from code from dereferencing none.
    if (!CurretEvent) return;
    trace("advance from entry \"{}\"", CurretEvent->id);
    if (CurretEvent->Event) CurretEvent->Event->OnEndEvent.unsubscribe<&EventsSystem::StartTimer>(this);
    bool advanced = false;
    for (std::size_t s = 0; s < Scenarios.size(); ++s) {
        Scenario& scenario = Scenarios[s];
        if (scenario.id != ScenarioIndex) continue;
        // A later scenario with the same id is searched with the next id of the entry that became current.
        if (!CurretEvent->NextEventsID) break;
        const std::string next = *CurretEvent->NextEventsID;
        for (EventSettings& entry : scenario.EventsSettings) {
            if (entry.id != next) continue;
            advanced = true;
            CurretEvent = &entry;
            trace("entry \"{}\" started", entry.id);
            reached([&] { return entryItem(s, &entry - scenario.EventsSettings.data()); });
            entry.KivoEvents.invoke();
            if (entry.Event)
                entry.Event->OnEndEvent.subscribe<&EventsSystem::StartTimer>(this);
            else
                StartTimer();
            break;
        }
    }
    if (advanced) return;
    if (CurretEvent->NextEventsID)
        trace("scenario \"{}\" ended: no entry \"{}\"", ScenarioIndex, *CurretEvent->NextEventsID);
    else
        trace("scenario \"{}\" ended: entry \"{}\" has no next id", ScenarioIndex, CurretEvent->id);
}

WorldObserver* EventsSystem::tracingObserver() const {
    WorldObserver* observer = world().observer();
    return observer && observer->tracing() ? observer : nullptr;
}

} // namespace casework
