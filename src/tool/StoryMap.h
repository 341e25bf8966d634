#pragma once
// StoryMap: everything of a game's story that a run could reach, scene by scene, keyed as coverage files
// key it (see CoverageRecorder): scenario entries, dialogues, speeches, answers (plain, ad or gated),
// mini-game outcomes (won, lost, missed, skipped, each wrong pick), and the routes between scenes that
// routing names (each script's story traits). Read from each scene built in a scratch world, so no script
// runs. An item or route the traits list but say no run can reach carries why (`never`); coverage lists it
// all the same, the explorer counts it as having no way in.

#include <string>
#include <vector>

namespace casework {

class Game;

struct StoryItem {
    std::string key;   ///< "Dialogs/DialogManager Dialogs[1].Answers[0]"
    std::string kind;  ///< "entry", "dialogue", "speech", "answer", "outcome"
    std::string label; ///< what a writer recognises: "answer \"You are lying!\" (plain)"
    std::string never; ///< why no run reaches it (ReachableItem::never); empty: one may
};

struct StoryRoute {
    std::string key;   ///< "Level1 -> Level2"
    std::string never; ///< why no run takes it (RouteOut::never, not opened by a call); empty: one may
};

struct SceneStory {
    std::string name;
    std::vector<StoryItem> items; ///< in the order of the scene's objects and records
};

struct StoryMap {
    std::vector<SceneStory> scenes; ///< in build order
    std::vector<StoryRoute> routes; ///< from each scene's routing targets, in build order

    static StoryMap of(const Game& game);
};

struct StoryKind {
    std::string name, plural;
};
/// The kinds of items, in the order reports show them.
const std::vector<StoryKind>& storyKinds();

} // namespace casework
