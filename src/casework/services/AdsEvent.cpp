/*
 * Requests an advertisement from the current front and ends the step when the front answers, or at
 * once when no request can be made. Both start operations set Wait, and their outcomes meet in
 * EndRevord, which acts only while it is set. subscribedTo_ remembers which front holds the
 * handlers, so they are taken off that one even after AdsManager::instance has changed.
 */
#include "casework/services/AdsEvent.h"

#include "casework/engine/core/TypeBuilder.h"
#include "casework/services/AdsManager.h"
#include "casework/services/MyTimer.h"
#include "casework/services/ServiceLookup.h"

namespace casework {

CASEWORK_REGISTER(AdsEvent)

void AdsEvent::describe(TypeBuilder<AdsEvent>& t) {
    t.summary("Scenario step: shows an advertisement and ends when the ad front signals its end.");
    t.authored("OnEndRevord", &AdsEvent::OnEndRevord,
               "called when the step ends (the ad closed or its reward granted)");
    t.runtime("Wait", &AdsEvent::Wait);
    t.operation("StartRevord", &AdsEvent::StartRevord);
    t.operation("StartShowVideo", &AdsEvent::StartShowVideo);
}

void AdsEvent::onEnable() {
    subscribe();
}

void AdsEvent::onDisable() {
    unsubscribe();
}

void AdsEvent::subscribe() {
    // The front is set before its first frame, so a step enabled with its scene may still see the front of
    // the scene before; the start operations subscribe again to the front that is current then.
    const Ref<AdsManager>& current = AdsManager::instance;
    // onEnable and both start operations come through here, so a front that already holds the
    // handlers is left alone rather than given them twice.
    if (!current.isSet() || current == subscribedTo_) return;
    unsubscribe();
    current->OnEndRevord.subscribe<&AdsEvent::EndRevord>(this);
    current->OnAdNotShown.subscribe<&AdsEvent::onAdNotShown>(this);
    subscribedTo_ = current;
}

void AdsEvent::unsubscribe() {
    if (!subscribedTo_.isSet()) return;
    subscribedTo_->OnEndRevord.unsubscribe<&AdsEvent::EndRevord>(this);
    subscribedTo_->OnAdNotShown.unsubscribe<&AdsEvent::onAdNotShown>(this);
    subscribedTo_ = nullptr;
}

AdsManager* AdsEvent::front() {
    if (AdsManager::instance.present()) return AdsManager::instance.get();
    reportMissingServiceOnce(log(), "AdsManager",
                             "No live AdsManager: advertisement steps end without showing an advertisement");
    return nullptr;
}

void AdsEvent::StartRevord() {
    // Set first, because EndRevord may be called further down and returns without effect while
    // Wait is false.
    Wait = true;
    AdsManager* ads = front();
    if (!ads) {
        MyTimer::Reset();
        EndRevord();
        return;
    }
    // Handlers are added only while enabled, since onDisable is what removes them.
    if (isActiveAndEnabled()) subscribe();
    request_ = ads->requestRewarded();
    MyTimer::Reset();
}

void AdsEvent::StartShowVideo() {
    Wait = true;
    // Neither early exit resets the pacing timer; only an actual request does. StartRevord does
    // not consult Finished at all.
    if (!MyTimer::Finished) {
        EndRevord(); // the pacing timer does not allow an interstitial yet
        return;
    }
    AdsManager* ads = front();
    if (!ads) {
        EndRevord();
        return;
    }
    if (isActiveAndEnabled()) subscribe();
    request_ = ads->requestVideo();
    MyTimer::Reset();
}

void AdsEvent::onAdNotShown(std::uint64_t request) {
    // Steps can share a front, so the id picks out the one whose request failed; 0 never matches,
    // even if request_ is 0.
    if (request != 0 && request == request_) EndRevord();
}

void AdsEvent::EndRevord() {
    // The front's end signal carries no request id, so this test keeps a step that is not waiting
    // from ending on another step's advertisement.
    if (!Wait) return;
    OnEndRevord.invoke();
    EndEvent();
    Wait = false;
}

} // namespace casework
