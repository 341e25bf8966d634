#include "casework/progress/StatisticsEventSystem.h"

#include <cstdint>

#include "casework/engine/core/StaticInspector.h"
#include "casework/engine/core/StaticState.h"
#include "casework/engine/core/TypeBuilder.h"
#include "casework/engine/core/World.h"
#include "casework/engine/store/PrefsStore.h"
#include "casework/progress/Item.h"
#include "casework/progress/PrefsKeys.h"
#include "casework/progress/ScenesManager.h"
#include "casework/services/AnalyticsEventsHandler.h"
#include "casework/services/ServiceLookup.h"

namespace casework {

CASEWORK_REGISTER(StatisticsEventSystem)

// Start values: the declaration below.
Ref<StatisticsEventSystem> StatisticsEventSystem::statisticsEventSystem;
bool StatisticsEventSystem::AdditionalScene;
int StatisticsEventSystem::ValueLoveScale;
int StatisticsEventSystem::ValueLoveLevel;
Signal<int> StatisticsEventSystem::OnUpdateLoveScale;
Signal<int> StatisticsEventSystem::OnUpdateLoveLevel;
Ref<casework::Item> StatisticsEventSystem::Item;

namespace {
// The carried item with what its icon needs; it stays readable after its scene is gone.
Json describeCarried(const Ref<Item>& item) {
    if (!item.isSet()) return nullptr;
    return {{"id", item->id},
            {"sprite", item->sprite ? Json(item->sprite->name) : Json()},
            {"destroyed", !item.present()},
            {"object", StaticInspector::reference(item)}};
}

using S = StatisticsEventSystem;
[[maybe_unused]] const StaticState::Statics& statics =
    StaticState::declare("StatisticsEventSystem")
        .value("ValueLoveScale", S::ValueLoveScale, 0)
        .value("ValueLoveLevel", S::ValueLoveLevel, 1)
        .value("AdditionalScene", S::AdditionalScene, true)
        .value("Item", S::Item, nullptr, describeCarried)
        .value("statisticsEventSystem", S::statisticsEventSystem, nullptr)
        .cleared(S::OnUpdateLoveScale)
        .cleared(S::OnUpdateLoveLevel);
} // namespace

namespace {
/// The store of the live world; affection operations are static and may run before any holder exists.
PrefsStore* store() {
    World* world = World::current();
    return world ? &world->prefs() : nullptr;
}

/// Applies a change to a static affection value, lets the listeners see (and possibly rewrite) it, then
/// stores whatever value they left.
void changeAffection(int& value, int newValue, Signal<int>& signal, const char* key) {
    value = newValue;
    signal.raise(value);
    if (PrefsStore* prefs = store()) prefs->setInt(key, value);
}

/// The analytics front the reports go to. The front keeps no state of its own, so the one of an earlier
/// scene still serves after its scene is gone; before any front was created the events cannot be sent:
/// one error line per run, and the report goes on (its log line has been written by then).
AnalyticsEventsHandler* analyticsFront(Log& log) {
    if (AnalyticsEventsHandler::instance.isSet()) return AnalyticsEventsHandler::instance.get();
    reportMissingServiceOnce(
        log, "AnalyticsEventsHandler",
        "No AnalyticsEventsHandler has been created: level analytics events are not sent");
    return nullptr;
}
} // namespace

void StatisticsEventSystem::describe(TypeBuilder<StatisticsEventSystem>& t) {
    t.summary("Keeps level counters and affection values in the store and reports level start and end.");
    t.authored("InvokeAdditionalScene", &StatisticsEventSystem::InvokeAdditionalScene,
               "after how many counted levels the additional scene is played");
    t.runtime("levelTry", &StatisticsEventSystem::levelTry);
    t.runtime("LevelCount", &StatisticsEventSystem::LevelCount);
    t.runtime("LevelLoop", &StatisticsEventSystem::LevelLoop);
    t.runtime("CounterAdditionalScene", &StatisticsEventSystem::CounterAdditionalScene);
    t.operation("AddlevelTry", &StatisticsEventSystem::AddlevelTry);
    t.operation("AddLevelCount", &StatisticsEventSystem::AddLevelCount);
    t.operation("AddLevelLoop", &StatisticsEventSystem::AddLevelLoop);
    t.operation("SetAdditionalScene", &StatisticsEventSystem::SetAdditionalScene);
    t.operation("SetItem", &StatisticsEventSystem::SetItem);
}

void StatisticsEventSystem::onCreate() {
    statisticsEventSystem = Ref<StatisticsEventSystem>(this);
    const PrefsStore& prefs = world().prefs();
    ValueLoveScale = prefs.getInt(prefkeys::kLoveScale, 0);
    ValueLoveLevel = prefs.getInt(prefkeys::kLoveLevel, 0);
    levelTry = prefs.getInt(prefkeys::kLevelTry, 0);
    LevelCount = prefs.getInt(prefkeys::kLevelCount, 0);
    LevelLoop = prefs.getInt(prefkeys::kLevelLoop, 0);
}

namespace {
// Values are unbounded 32-bit integers: an addition past the range wraps around (two's complement) instead
// of being undefined behaviour.
int wrapAdd(int a, int b) {
    return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
int wrapSub(int a, int b) {
    return static_cast<int>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
} // namespace

void StatisticsEventSystem::AddLoveScale(int value) {
    changeAffection(ValueLoveScale, wrapAdd(ValueLoveScale, value), OnUpdateLoveScale, prefkeys::kLoveScale);
}
void StatisticsEventSystem::RemoveLoveScale(int value) {
    changeAffection(ValueLoveScale, wrapSub(ValueLoveScale, value), OnUpdateLoveScale, prefkeys::kLoveScale);
}
void StatisticsEventSystem::SetLoveScale(int value) {
    changeAffection(ValueLoveScale, value, OnUpdateLoveScale, prefkeys::kLoveScale);
}
void StatisticsEventSystem::AddLoveLevel(int value) {
    changeAffection(ValueLoveLevel, wrapAdd(ValueLoveLevel, value), OnUpdateLoveLevel, prefkeys::kLoveLevel);
}
void StatisticsEventSystem::RemoveLoveLevel(int value) {
    changeAffection(ValueLoveLevel, wrapSub(ValueLoveLevel, value), OnUpdateLoveLevel, prefkeys::kLoveLevel);
}
void StatisticsEventSystem::SetLoveLevel(int value) {
    changeAffection(ValueLoveLevel, value, OnUpdateLoveLevel, prefkeys::kLoveLevel);
}

void StatisticsEventSystem::AddlevelTry() {
    levelTry = wrapAdd(levelTry, 1);
    world().prefs().setInt(prefkeys::kLevelTry, levelTry);
}

void StatisticsEventSystem::AddLevelCount() {
    LevelCount = wrapAdd(LevelCount, 1);
    CounterAdditionalScene = wrapAdd(CounterAdditionalScene, 1);
    world().prefs().setInt(prefkeys::kLevelCount, LevelCount);
}

void StatisticsEventSystem::AddLevelLoop() {
    LevelLoop = wrapAdd(LevelLoop, 1);
    world().prefs().setInt(prefkeys::kLevelLoop, LevelLoop);
}

std::string StatisticsEventSystem::reportLine(int levelCount, const std::optional<std::string>& nameLevel,
                                              int levelTry, int levelLoop,
                                              const std::optional<std::string>& resultat, int timeLev) {
    std::string line = "LevelCount:" + std::to_string(levelCount) + " NameLevel: " + nameLevel.value_or("") +
                       " levelTry: " + std::to_string(levelTry) + " LevelLoop: " + std::to_string(levelLoop);
    if (resultat) line += " Resultat: " + *resultat + " timeLev: " + std::to_string(timeLev);
    return line;
}

void StatisticsEventSystem::StartLevel(const std::optional<std::string>& NameLevel) {
    log().info(reportLine(LevelCount, NameLevel, levelTry, LevelLoop));
    AnalyticsEventsHandler* front = analyticsFront(log());
    if (!front) return;
    front->LevelStart(levelTry);
    front->SendEventStart(LevelCount, NameLevel, levelTry, LevelLoop);
}

void StatisticsEventSystem::RestartLevel(const std::optional<std::string>& NameLevel,
                                         const std::string& Resultat, int timeLev) {
    log().info(reportLine(LevelCount, NameLevel, levelTry, LevelLoop, Resultat, timeLev));
    AnalyticsEventsHandler* front = analyticsFront(log());
    if (!front) return;
    front->Dead(levelTry);
    front->SendEventEnd(LevelCount, NameLevel, levelTry, LevelLoop, Resultat, timeLev);
}

void StatisticsEventSystem::EndLevel(const std::optional<std::string>& NameLevel, const std::string& Resultat,
                                     int timeLev) {
    log().info(reportLine(LevelCount, NameLevel, levelTry, LevelLoop, Resultat, timeLev));
    // A missing front loses the events only: the route below must still be taken.
    if (AnalyticsEventsHandler* front = analyticsFront(log())) {
        front->SendEventEnd(LevelCount, NameLevel, levelTry, LevelLoop, Resultat, timeLev);
        front->EndLevel(levelTry);
    }
    if (AdditionalScene && CounterAdditionalScene >= InvokeAdditionalScene) {
        CounterAdditionalScene = 0;
        ScenesManager::GoAdditionalScene();
        return;
    }
    ScenesManager::GoLevel();
}

void StatisticsEventSystem::SetAdditionalScene(bool value) {
    AdditionalScene = value;
}

void StatisticsEventSystem::SetItem(Ref<casework::Item> item) {
    Item = std::move(item);
}

} // namespace casework
