#pragma once
// AdsEvent: the scenario step that shows an advertisement and ends when the ad front raises its end
// signal. Every enabled step hears every end signal; only a waiting one reacts, so a waiting rewarded step
// also ends when an interstitial is closed and the other way round.

#include "casework/engine/core/CallbackList.h"
#include "casework/scenario/Event.h"

#include <cstdint>

namespace casework {

class AdsManager;

class AdsEvent : public Event {
    CASEWORK_TYPE(AdsEvent, Event)

public:
    CallbackList OnEndRevord; ///< authored: invoked when the step ends
    bool Wait = false;        ///< true while waiting for the end of its advertisement

    /// Waits, starts the rewarded show task on the ad front and resets the pacing timer.
    void StartRevord();
    /// Waits; shows an interstitial if the pacing timer allows (and resets it), else ends at once.
    void StartShowVideo();
    // A waiting step also ends when the ad front reports that the advertisement this step asked for could
    // not be shown (none ready, display failed) or when there is no ad front at all: the scenario must not
    // hang on an advertisement that never comes. Another step's request that comes to nothing leaves it
    // waiting (its own advertisement may be on screen), and so does a rewarded video closed without its
    // reward.

    static void describe(TypeBuilder<AdsEvent>& t);

protected:
    void onEnable() override;
    void onDisable() override;

private:
    /// End handler subscribed to the ad front's OnEndRevord: if waiting, invokes the list, ends the step and
    /// stops waiting.
    void EndRevord();
    /// Subscribed to the ad front's OnAdNotShown: ends the step if `request` is the one it is waiting for.
    void onAdNotShown(std::uint64_t request);
    /// Subscribes to the current ad front (unless already subscribed to it).
    void subscribe();
    void unsubscribe();
    /// The current ad front, or null after an error line.
    AdsManager* front();

    Ref<AdsManager> subscribedTo_; ///< the front whose signals this step is subscribed to
    std::uint64_t request_ = 0;    ///< the show request the step made last (0: none)
};

} // namespace casework
