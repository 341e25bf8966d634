#pragma once
// EventsSystem: the scenario runner. It plays one authored scenario, a list of entries chained by id: it
// starts an entry (invoking its callback list), waits for the entry's step to call EndEvent, waits the
// entry's delay on a countdown that runs in fixed steps, and starts the entry named by the next id. An id
// that matches no entry ends the scenario; SetScenarioIndex branches to another one.
//
// Timing, in fixed steps (the whole runner is driven by them):
// - The end handler only loads and arms the countdown; the advance always happens in a later fixed step
//   of the runner, so it never re-enters the step that ended.
// - Each fixed step first tests (armed and at or below zero: disarm and advance, nothing subtracted), else
//   subtracts the step's duration, armed or not. A delay of d seconds with steps of t seconds therefore
//   advances at the (ceil(d / t) + 1)-th fixed step after arming, and at the first one when d <= 0.
// - Start procedure (on creation and from SetScenarioIndex), for every scenario whose id matches, in list
//   order: subscribe to the first entry's event (or, without one, run the end handler at once, which
//   reloads the countdown from the entry that was current before), then invoke its callback list, then
//   make it current. Nothing is unsubscribed and the countdown is not reset.
// - Advance: unsubscribe from the current entry's event; then, in each scenario whose id matches the id
//   chosen now, the first entry whose id equals the current entry's next id becomes current, its callback
//   list is invoked, and only then is its event subscribed (or, without one, the countdown loaded with its
//   delay and armed). A step that ends inside its own callback list is thus not yet heard.
//
// The runner never starts or stops a step itself: callback lists start steps, and steps end themselves.
// Its moves are reported as trace lines to the world's observer, when there is one.

#include "casework/engine/core/CallbackList.h"
#include "casework/engine/core/Ref.h"
#include "casework/engine/core/SceneScript.h"
#include "casework/engine/core/WorldObserver.h"
#include "casework/scenario/Event.h"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace casework {

template <class R>
class RecordBuilder;

class EventsSystem : public SceneScript {
    CASEWORK_TYPE(EventsSystem, SceneScript)

public:
    /// One entry of a scenario (authored).
    struct EventSettings {
        std::string id; ///< the entry's id within its scenario (exact, case-sensitive)
        /// The step whose end the runner waits for; none (or destroyed) for an entry that is only a
        /// callback list and a delay.
        Ref<casework::Event> Event;
        CallbackList KivoEvents; ///< invoked when the entry starts
        /// Id of the following entry. Absent ends the scenario after this entry; an empty id is looked up
        /// like any other.
        std::optional<std::string> NextEventsID;
        float Delay = 0.0f; ///< seconds from the step's end (or the entry's start) to the next
        static void describe(RecordBuilder<EventSettings>& r);
    };

    /// A scenario: its id and its entries; it starts at the first entry (authored).
    struct Scenario {
        std::string id;
        std::vector<EventSettings> EventsSettings;
        static void describe(RecordBuilder<Scenario>& r);
    };

    // Authored ----------------------------------------------------------------------------------------------
    std::string ScenarioIndex;       ///< id of the scenario to play; replaced by SetScenarioIndex
    std::vector<Scenario> Scenarios; ///< every scenario of the scene; never changed by the runner

    // Runtime state -----------------------------------------------------------------------------------------
    /// The current entry: points into `Scenarios` (which the runner never resizes). None at first.
    EventSettings* CurretEvent = nullptr;
    float CurretDelay = 0.0f; ///< the countdown, seconds
    bool EndTimer = true;     ///< true while the countdown is disarmed

    /// Stores `Index` in ScenarioIndex and runs the start procedure again, from whatever state the runner
    /// is in: the previous entry's event stays subscribed and an armed countdown keeps running (its advance
    /// then goes on from the new scenario's first entry).
    void SetScenarioIndex(const std::string& Index);

    static void describe(TypeBuilder<EventsSystem>& t);

protected:
    void onCreate() override { StartScenario(); }
    void onFixedStep() override;

private:
    /// The start procedure. A matching scenario without entries is logged as an error and stops the scan.
    void StartScenario();
    /// The end handler: reloads the countdown from the current entry's Delay (if any) and arms it.
    void StartTimer();
    /// The advance from the current entry to the entry named by its NextEventsID.
    void NextEvent();
    /// Tells the world's observer a trace line, formatted only when it is traced.
    template <class... Args>
    void trace(fmt::format_string<Args...> format, Args&&... args) const {
        if (WorldObserver* observer = tracingObserver())
            observer->trace(*this, fmt::format(format, std::forward<Args>(args)...));
    }
    WorldObserver* tracingObserver() const;
};

} // namespace casework
