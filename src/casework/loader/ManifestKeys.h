#pragma once
// ManifestKeys: the keys of a game's manifest (game.json), described once. Game reads a manifest by this
// description and `casework schema --manifest` is written from it, so the keys, their types, ranges,
// meanings and the messages for a value out of range cannot drift apart.
//
//   {"name": "Demo", "scenes": ["scenes/boot.json"], "settings": {"seed": 7}, "ads": {"sdkKey": "..."}}
//
// A value is checked against its key's schema itself (type, minimum, maximum, items): what the schema
// allows, the reader stores; anything else gets the key's message and is left at its default.

#include "casework/engine/core/Reflection.h"
#include "casework/loader/Game.h"

#include <functional>
#include <string>
#include <vector>

namespace casework {

/// One key of a settings object ("settings", "ads").
struct ManifestSetting {
    std::string key;
    Json schema;          ///< as the schema shows it: type and range, meaning and default
    std::string expected; ///< what a value outside `schema` gets: "expected an integer from 1 to 1000"
    /// Stores a value that `schema` allows.
    std::function<void(const Json&, GameSettings&)> store;
};

/// A settings object of the manifest.
struct ManifestGroup {
    std::string key;
    std::string description; ///< the object's meaning; empty for none
    std::string unknown;     ///< what a key it does not have gets: "unknown setting (settings: ...)"
    std::vector<ManifestSetting> settings;
};

class ManifestKeys {
public:
    /// The settings objects, in the order a manifest lists its keys.
    static const std::vector<ManifestGroup>& groups();
    /// Every top-level key: "name", "scenes", then the groups'.
    static std::vector<std::string> topLevel();
    /// What is wrong with the manifest's "name" (null: missing), or empty: a plain file name, since it
    /// names the progress file NAME.prefs.
    static std::string nameProblem(const Json* name);
    /// What is wrong with its "scenes" list as a whole (null: missing), or empty.
    static std::string scenesProblem(const Json* scenes);
    /// What an entry of "scenes" that is not a string gets.
    static constexpr const char* kSceneEntry = "expected a scene file path relative to the manifest";
    /// True when `value` is one `schema` allows (the subset of JSON Schema the manifest uses).
    static bool allows(const Json& schema, const Json& value);
    /// The manifest's schema (the "manifest" definition of `casework schema`).
    static Json schema();
};

} // namespace casework
