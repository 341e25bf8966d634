#pragma once
// CoverageRecorder: which parts of the story a run reached, for `casework play --coverage FILE`: the scenes
// loaded, the routes between them, and every record or outcome that a script reports as played
// (WorldObserver::reached). Items are keyed "<object path, [k] for same-named siblings>/<Type> <item>", e.g.
// "Runner/EventsSystem Scenarios[0].EventsSettings[2]", or "<path>/<Type> won" for a mini-game's outcome;
// StoryMap lists the same keys for everything a game could reach (each script's story traits).
//
// The file: {"game": "examples/demo/game.json", "scenes": {"Level1": ["Dialogs/DialogManager Dialogs[0]",
// ...]},
//            "routes": ["Boot -> Level1", ...]}

#include "casework/engine/core/Reflection.h"
#include "casework/engine/core/WorldObserver.h"

#include <map>
#include <set>
#include <string>

namespace casework {

class Component;

/// The key of `item` of `script` as coverage files and StoryMap write it.
std::string coverageKey(const Component& script, std::string_view item);
/// "From -> To": a route between two scenes.
std::string routeKey(std::string_view from, std::string_view to);

class CoverageRecorder : public WorldObserver {
public:
    void sceneLoaded(std::string_view name, int index) override;
    void reached(const SceneScript& script, std::string_view item) override;

    /// The coverage file's document; `game` is the manifest as the run was given it.
    Json json(const std::string& game) const;

private:
    std::string scene_;
    std::map<std::string, std::set<std::string>> scenes_;
    std::set<std::string> routes_;
};

} // namespace casework
