/*
 * Turns level milestones into events for two outside services and handles the social service's
 * start-up and hide callbacks. Creation initialises the advertising service and starts the social
 * one; afterwards the event methods use no state of the front. They look up the current world and
 * the service again on each call and drop the event if either is missing. Social events share one
 * sender that turns a single integer into text, while mobile events carry several typed
 * parameters.
 */
#include "casework/services/AnalyticsEventsHandler.h"

#include "casework/engine/core/StaticState.h"
#include "casework/engine/core/TypeBuilder.h"
#include "casework/engine/core/World.h"
#include "casework/engine/services/AdsSdk.h"
#include "casework/engine/services/MobileAnalytics.h"
#include "casework/engine/services/SocialSdk.h"
#include "casework/services/ServiceLookup.h"

#include <string>

namespace casework {

CASEWORK_REGISTER(AnalyticsEventsHandler)

Ref<AnalyticsEventsHandler> AnalyticsEventsHandler::instance;

namespace {
[[maybe_unused]] const StaticState::Statics& statics =
    StaticState::declare("AnalyticsEventsHandler")
        .value("instance", AnalyticsEventsHandler::instance, nullptr);

// The front keeps no state of its own: its work goes to the live world, so a front whose scene is gone
// still serves the statistics holder, which reaches it through `instance`.
World* liveWorld() {
    // Can be null when no world is current; each caller tests for that and then does nothing.
    return World::current();
}
} // namespace

void AnalyticsEventsHandler::describe(TypeBuilder<AnalyticsEventsHandler>& t) {
    t.summary("Analytics front: sends level events to the social and mobile analytics services.");
}

void AnalyticsEventsHandler::onCreate() {
    if (AdsSdk* ads = findService<AdsSdk>(world(), "AdsSdk")) {
        // Subscribed before initialize(), so a signal raised during that call is not missed.
        ads->initialised.subscribe<&AnalyticsEventsHandler::onAdsInitialised>(this);
        // Remembered so that onDestroy unsubscribes from this very service without another lookup.
        subscribedAds_ = ads;
        const AdsSettings* settings = findService<AdsSettings>(world(), "AdsSettings");
        ads->setSdkKey(settings ? settings->sdkKey : std::string()); // secret: never logged
        ads->initialize();
    }
    // Set whether or not an advertising service was found, since the event methods do not depend
    // on it.
    instance = Ref<AnalyticsEventsHandler>(this);
    startSocial();
}

void AnalyticsEventsHandler::onStart() {
    // Second attempt after the one in onCreate: a service that has finished initialising by now is
    // activated here, and one that has not gets init again with the same static callbacks.
    startSocial();
}

// The service lives across scenes; a gone front leaves no subscription behind.
void AnalyticsEventsHandler::onDestroy() {
    if (subscribedAds_)
        subscribedAds_->initialised.unsubscribe<&AnalyticsEventsHandler::onAdsInitialised>(this);
    subscribedAds_ = nullptr;
}

void AnalyticsEventsHandler::onAdsInitialised(const AdSdkConfiguration&) {}

// Activation takes one of two paths: at once if the service is already initialised, otherwise
// later through InitCallback.
void AnalyticsEventsHandler::startSocial() {
    SocialSdk* social = findService<SocialSdk>(world(), "SocialSdk");
    if (!social) return;
    if (social->isInitialised()) {
        social->activateApp();
        return;
    }
    social->init(&AnalyticsEventsHandler::InitCallback, &AnalyticsEventsHandler::OnHideKivo);
}

void AnalyticsEventsHandler::InitCallback() {
    World* world = liveWorld();
    if (!world) return;
    // Asks the world directly instead of through findService, so a missing service ends in the
    // failure line below rather than in the "not installed" line.
    SocialSdk* social = world->service<SocialSdk>();
    // The callback carries no result, so success has to be read from the service itself.
    if (social && social->isInitialised()) {
        social->activateApp();
        return;
    }
    world->log().error("Failed to Initialize the social SDK");
}

// A time scale of 0 also halts the ad pacing count, because MyTimer adds scaled time.
void AnalyticsEventsHandler::OnHideKivo(bool isGameShown) {
    World* world = liveWorld();
    if (!world) return;
    // The earlier time scale is not remembered: showing the game always restores 1.
    world->setTimeScale(isGameShown ? 1.0f : 0.0f);
}

// The integer is sent as text: LevelStart(7) becomes "Level Started" with "Start" = "7".
void AnalyticsEventsHandler::sendSocial(const std::string& name, const std::string& key, int value) {
    World* world = liveWorld();
    if (!world) return;
    if (SocialSdk* social = findService<SocialSdk>(*world, "SocialSdk"))
        social->logAppEvent(name, SocialSdk::Parameters{{key, std::to_string(value)}});
}

void AnalyticsEventsHandler::LevelStart(int start) {
    sendSocial("Level Started", "Start", start);
}

void AnalyticsEventsHandler::Dead(int dead) {
    sendSocial("Lose Level", "Lose", dead);
}

// The event name goes out exactly as written, so changing even one letter would produce a
// differently named event.
void AnalyticsEventsHandler::EndLevel(int end) {
    sendSocial("Level Complite", "EndLvl", end);
}

void AnalyticsEventsHandler::SendEventStart(int level_number, const std::optional<std::string>& level_name,
                                            int level_count, int level_loop) {
    World* world = liveWorld();
    if (!world) return;
    MobileAnalytics* analytics = findService<MobileAnalytics>(*world, "MobileAnalytics");
    if (!analytics) return;
    // level_name stays optional in the parameters; no substitute text is put in here when it is
    // absent.
    analytics->reportEvent("level_start", AnalyticsParams{{"level_number", level_number},
                                                          {"level_name", level_name},
                                                          {"level_count", level_count},
                                                          {"level_loop", level_loop}});
}

void AnalyticsEventsHandler::SendEventEnd(int level_number, const std::optional<std::string>& level_name,
                                          int level_count, int level_loop, const std::string& result,
                                          int time) {
    World* world = liveWorld();
    if (!world) return;
    MobileAnalytics* analytics = findService<MobileAnalytics>(*world, "MobileAnalytics");
    if (!analytics) return;
    // The first four entries repeat those of level_start, so a start and its finish can be matched
    // on them. The result is wrapped in an optional, the same string form level_name uses.
    analytics->reportEvent("level_finish", AnalyticsParams{{"level_number", level_number},
                                                           {"level_name", level_name},
                                                           {"level_count", level_count},
                                                           {"level_loop", level_loop},
                                                           {"result", std::optional<std::string>(result)},
                                                           {"time", time}});
}

} // namespace casework
