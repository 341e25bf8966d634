#pragma once
// PrefsKeys: every key the game keeps in the progress store, once. The progress files on players' devices
// hold these exact strings, misspellings included ("CurretIndexScene"), so a key is never renamed or
// reused for another meaning: a new piece of progress gets a new key here. `casework prefs show` lists
// what a store holds (docs/player.md).

#include <array>

namespace casework::prefkeys {

/// int: affection points within the current level. Written by StatisticsEventSystem's affection
/// operations and by LoveScale as it folds points into levels; read at holder start.
inline constexpr const char* kLoveScale = "ValueLoveScale";
/// int: affection level. Written and read like kLoveScale.
inline constexpr const char* kLoveLevel = "ValueLoveLevel";
/// int: level attempts ever made (StatisticsEventSystem::AddlevelTry).
inline constexpr const char* kLevelTry = "LevelTry";
/// int: counted levels (StatisticsEventSystem::AddLevelCount).
inline constexpr const char* kLevelCount = "AddLevelCount";
/// int: loop counter (StatisticsEventSystem::AddLevelLoop).
inline constexpr const char* kLevelLoop = "AddLevelLoop";
/// string: name of the scene whose level started last; a level in another scene counts as a new one
/// (LevlEvent).
inline constexpr const char* kCurrentScene = "CurretIndexScene";
/// int: build index of the scene to resume from. Written by SaveScene, read by the boot scene's
/// SceneSaveLoader (0 = none yet).
inline constexpr const char* kSaveScene = "saveScene";

/// Every key above, once: what a tool may write into a store without being told the key is new
/// (`casework prefs set` refuses others, a typo most likely). A new key goes here as well.
inline constexpr std::array<const char*, 7> kAll{kLoveScale, kLoveLevel,    kLevelTry, kLevelCount,
                                                 kLevelLoop, kCurrentScene, kSaveScene};

} // namespace casework::prefkeys
