#pragma once
// AnalyticsEventsHandler: the analytics front. It sends the statistics holder's level events to the social
// network service (one-entry string dictionaries) and to the mobile analytics service (an ordered JSON
// object). When created it initialises the advertising service and starts the social service; while the
// social service covers the game it sets the time scale to 0 (back to 1 when the game is shown).
//
// Services are found through the world's service locator; a missing one is reported by one error line per
// run and the events meant for it are dropped.

#include "casework/engine/core/Ref.h"
#include "casework/engine/core/SceneScript.h"

#include <optional>
#include <string>

namespace casework {

class AdsSdk;
struct AdSdkConfiguration;

class AnalyticsEventsHandler : public SceneScript {
    CASEWORK_TYPE(AnalyticsEventsHandler, SceneScript)

public:
    /// The front created last; set in onCreate, never cleared.
    static Ref<AnalyticsEventsHandler> instance;

    /// Social event "Level Started" with "Start" = start.
    void LevelStart(int start);
    /// Social event "Lose Level" with "Lose" = dead.
    void Dead(int dead);
    /// Social event "Level Complite" with "EndLvl" = end.
    void EndLevel(int end);
    /// Mobile analytics event "level_start" {"level_number","level_name","level_count","level_loop"}.
    void SendEventStart(int level_number, const std::optional<std::string>& level_name, int level_count,
                        int level_loop);
    /// Mobile analytics event "level_finish" with the start members, then "result" and "time".
    void SendEventEnd(int level_number, const std::optional<std::string>& level_name, int level_count,
                      int level_loop, const std::string& result, int time);

    static void describe(TypeBuilder<AnalyticsEventsHandler>& t);

protected:
    void onCreate() override;
    void onStart() override;
    void onDestroy() override;

private:
    void startSocial();
    // The social service keeps its callbacks for the whole run, beyond the front's scene; they need
    // nothing of the front but the live world, so they hold no reference to it.
    /// Social service's completion callback: activates the app, or logs that initialisation failed.
    static void InitCallback();
    /// Social service's hide callback: time scale 1 when the game is shown, else 0.
    static void OnHideKivo(bool isGameShown);
    void onAdsInitialised(const AdSdkConfiguration& configuration);
    void sendSocial(const std::string& name, const std::string& key, int value);

    AdsSdk* subscribedAds_ = nullptr; ///< the advertising service whose initialised event it subscribed
};

} // namespace casework
