#pragma once
// StatisticsEventSystem: the player's progress. It keeps the three level counters and the two affection
// values, mirrors each of them in the key-value store at the moment it changes, tells listeners when an
// affection value changes and carries the chosen item from scene to scene. It is also the one place through
// which a level reports its start, restart and finish: a log line, the analytics events and, at the finish,
// the route to the next scene.
//
// Statics (affection values, switch, item, singleton) live for the whole run, across scene loads; every new
// World puts them back to their program-start values. The counters belong to the holder and are reloaded
// from the store whenever a holder is created.

#include "casework/engine/core/Ref.h"
#include "casework/engine/core/SceneScript.h"
#include "casework/engine/core/Signal.h"

#include <optional>
#include <string>

namespace casework {

class Item;

class StatisticsEventSystem : public SceneScript {
    CASEWORK_TYPE(StatisticsEventSystem, SceneScript)

public:
    /// The holder created last; set in onCreate, never cleared (test `present()` before use).
    static Ref<StatisticsEventSystem> statisticsEventSystem;
    /// Whether additional scenes are inserted between levels. True at program start; not stored.
    static bool AdditionalScene;
    /// Affection points within the current affection level ("ValueLoveScale"). 0 at program start.
    static int ValueLoveScale;
    /// Affection level ("ValueLoveLevel"). 1 at program start, replaced by the stored value (default 0)
    /// when a holder is created.
    static int ValueLoveLevel;
    /// Raised with the new ValueLoveScale after each change made through this class, before it is stored.
    static Signal<int> OnUpdateLoveScale;
    /// Raised with the new ValueLoveLevel after each change made through this class, before it is stored.
    static Signal<int> OnUpdateLoveLevel;
    /// The item the player chose last; absent until set; not stored.
    static Ref<casework::Item> Item;

    // Affection operations: change the static value, raise its signal if anyone listens, then store the
    // value that holds after the signal (subscribers may rewrite it). No bounds, no holder needed.
    static void AddLoveScale(int value);
    static void RemoveLoveScale(int value);
    static void SetLoveScale(int value);
    static void AddLoveLevel(int value);
    static void RemoveLoveLevel(int value);
    static void SetLoveLevel(int value);

    int levelTry = 0;              ///< attempts ever made ("LevelTry")
    int LevelCount = 0;            ///< counted levels ("AddLevelCount")
    int LevelLoop = 0;             ///< loop counter ("AddLevelLoop")
    int InvokeAdditionalScene = 0; ///< authored: counted levels after which an additional scene is inserted
    int CounterAdditionalScene =
        0; ///< counted levels since this holder was created or the last additional scene

    /// levelTry += 1; stores "LevelTry".
    void AddlevelTry();
    /// LevelCount += 1 and CounterAdditionalScene += 1; stores "AddLevelCount".
    void AddLevelCount();
    /// LevelLoop += 1; stores "AddLevelLoop".
    void AddLevelLoop();

    /// Start report: log line, then the attempt event and the level-start report of the analytics front.
    /// An absent name writes nothing in the log line and is sent as null.
    void StartLevel(const std::optional<std::string>& NameLevel);
    /// Restart report: log line, the lost-attempt event, then the level-finish report. Changes no counter.
    void RestartLevel(const std::optional<std::string>& NameLevel, const std::string& Resultat, int timeLev);
    /// Finish report: log line, the level-finish report, the completed-level event, then the route: the
    /// additional scene when the switch is on and CounterAdditionalScene >= InvokeAdditionalScene
    /// (the counter then restarts from 0), else the next level.
    void EndLevel(const std::optional<std::string>& NameLevel, const std::string& Resultat, int timeLev);

    /// Sets the static switch AdditionalScene.
    void SetAdditionalScene(bool value);
    /// Sets the static carried Item (an absent item clears it).
    void SetItem(Ref<casework::Item> item);

    /// The log line of a report: the start line, and for a restart or finish (`Resultat` given) the result
    /// and time appended. Exposed so that callers and tests share one formatting.
    static std::string reportLine(int levelCount, const std::optional<std::string>& nameLevel, int levelTry,
                                  int levelLoop, const std::optional<std::string>& resultat = std::nullopt,
                                  int timeLev = 0);

    static void describe(TypeBuilder<StatisticsEventSystem>& t);

protected:
    void onCreate() override;
};

} // namespace casework
