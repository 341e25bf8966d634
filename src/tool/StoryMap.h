#pragma once
// StoryMap: everything of a game's story that a run could reach, scene by scene, keyed as coverage files
// key it (see CoverageRecorder): scenario entries, dialogues, speeches, answers (plain, ad or gated),
// mini-game outcomes (won, lost, missed, skipped, each wrong pick), and the routes between scenes that
// routing names. Read from each scene built in a scratch world, so no script runs.

#include <string>
#include <vector>

namespace casework {

class Game;

struct StoryItem {
    std::string key;   ///< "Dialogs/DialogManager Dialogs[1].Answers[0]"
    std::string kind;  ///< "entry", "dialogue", "speech", "answer", "outcome"
    std::string label; ///< what a writer recognises: "answer \"You are lying!\" (plain)"
};

struct SceneStory {
    std::string name;
    std::vector<StoryItem> items; ///< in the order of the scene's objects and records
};

struct StoryMap {
    std::vector<SceneStory> scenes;  ///< in build order
    std::vector<std::string> routes; ///< "Level1 -> Level2", from each scene's routing targets

    static StoryMap of(const Game& game);
};

struct StoryKind {
    std::string name, plural;
};
/// The kinds of items, in the order reports show them.
const std::vector<StoryKind>& storyKinds();

} // namespace casework
