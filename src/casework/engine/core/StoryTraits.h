#pragma once
// Story traits: what a script is to the tools that read or play a game rather than run it. A class declares
// them in its describe() (TypeBuilder::texts, outcomes, reachable, miniGame), beside the code that acts on
// them, so that translation, coverage, the story graph, terminal play and the explorer know a new script
// without an edit of their own. A class has the traits of its bases as well as its own.
//
//   t.outcomes({kWon, kLost});                    // what reached(...) reports when the game ends
//   t.miniGame(PlayWay::PressButtons, solve);     // shown open while enabled; how the explorer wins it

#include <nlohmann/json.hpp>

#include <glm/glm.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace casework {

class Component;
class SceneObject;
class SceneScript;
struct WorldSettings;

/// The kinds of story items a run can reach, in the order reports list them.
enum class StoryItemKind { Entry, Dialogue, Speech, Answer, Outcome };

/// One thing of a script's story that a run can reach: `item` as the script reports it when it is played
/// (SceneScript::reached: "won", "Dialogs[1].Answers[0]"), and a label a writer recognises.
struct ReachableItem {
    std::string item;
    StoryItemKind kind = StoryItemKind::Outcome;
    std::string label;
    /// Why this instance never reports it, for an item listed with its siblings that the instance as
    /// authored cannot reach ("frame 0 is the matching frame whenever there are two"); empty: it may.
    std::string never;
};

/// A scene a script may send the game to from its own scene (its routing), and why no run ever goes that
/// way when none does.
struct RouteOut {
    std::string to;
    /// Empty: a run may take it. Else why none does, which holds unless a callback list somewhere in the
    /// game calls one of `opens` (operation names, "SetAdditionalScene"): the tools then count it as open.
    std::string never;
    std::vector<std::string> opens;
};

/// A callback list of a class that runs only past a threshold of play, not whenever its script is played:
/// what a way in through it is behind ("an affection level": the meter's OnNextLevel runs each time it
/// fills). The story graph marks the edges it gives, and the explorer names an item that only such edges
/// lead to as behind it.
struct GatedList {
    std::string field; ///< the callback list ("OnNextLevel")
    std::string gate;  ///< "an affection level"
};

/// One list of translatable records in each group of a script's list field (the speeches of each dialogue:
/// `Dialogs[d].Speechs[k]`).
struct TextList {
    std::string field;     ///< the group's list of records ("Speechs")
    std::string kind;      ///< what a record is to a translator ("speech", "answer")
    std::string idMark;    ///< put before the number of a line id made for a record ("a")
    std::string text;      ///< the record's text field, which a translation replaces
    std::string lineId;    ///< the record's id in translation tables
    std::string maxLength; ///< the record's length limit in 16-bit units (0 or absent: none; empty: no field)
    /// Who says the records of `group` (authored JSON), as a translation table shows it.
    std::function<std::string(const nlohmann::ordered_json& group)> speaker;
    /// Where record `k` of the `n` in `group` is said, for a translator ("l1-ask: answer 2 of 3 (-3)").
    std::function<std::string(const nlohmann::ordered_json& group, const nlohmann::ordered_json& record,
                              std::size_t k, std::size_t n)>
        context;
};

/// A script's translatable texts: the lists of each group of its list field `field`.
struct TextGroups {
    std::string field;           ///< the script's list of groups ("Dialogs")
    std::string id;              ///< a group's id field, the first part of the line ids made for its records
    std::vector<TextList> lists; ///< in the order a group's lines are listed
};

/// A line that a voice actor records, as a voice script lists it (`casework strings voice`).
struct VoicedLine {
    std::string speaker; ///< who says it: the actor's part
    std::string lineId;  ///< its line id (empty until `casework strings ids` gives one)
    std::string text;    ///< what is said (UTF-8)
    std::string before;  ///< the line heard before it, "speaker: text" (empty: none known)
    std::string note;    ///< the script's direction for the actor (empty: none)
    std::string clip;    ///< the voice clip asset's name
    std::string file;    ///< the clip's sound file (empty: not recorded yet)
    float clipSeconds = 0.0f;
    /// Seconds the line is on screen as a headless run plays it; none: it stays until the player answers.
    std::optional<double> onScreen;
};

/// Lists the voiced lines of one built instance, played with the game's world settings and a headless
/// run's frame time.
using VoicedLines = std::function<void(const Component& script, const WorldSettings& world, float frameTime,
                                       std::vector<VoicedLine>& out)>;

/// The ways a player moves a mini-game on; a mini-game declares the set it takes
/// (`PlayWay::PressButtons | PlayWay::TapItems`).
struct PlayWay {
    enum : unsigned {
        PressButtons = 1u << 0, ///< its buttons (the pressable buttons every host lists)
        TapItems = 1u << 1,     ///< objects with an Item, where they are on the screen
        TouchScreen = 1u << 2,  ///< a touch anywhere on the screen, in time
        DrawStrokes = 1u << 3,  ///< strokes of a finger over the screen
    };
};

/// What an automatic player can do in a mini-game, as the explorer offers it to a mini-game's solver. The
/// moves a solver makes are played one a frame, the first in the coming one; every draw comes from the
/// player's seeded generator, so a run depends only on its seed.
class AutoPlayer {
public:
    virtual ~AutoPlayer() = default;
    /// The chance of a right choice in a mini-game (1: always right).
    virtual double skill() const = 0;
    /// A seeded draw: true with probability `p`.
    virtual bool chance(double p) = 0;
    enum class Press { Click, Tap };
    /// Presses one object: of `right` when the player chooses right (with its skill; always when `wrong` is
    /// empty), else of `wrong`, each equally likely; a click on its button, or a tap where it is on the
    /// screen. Nothing when the chosen list is empty.
    virtual void choose(const std::vector<const SceneObject*>& right,
                        const std::vector<const SceneObject*>& wrong, Press press) = 0;
    /// The player's finger: put down at `at` (screen pixels, origin bottom left), moved to `at`, lifted.
    virtual void press(glm::vec2 at) = 0;
    virtual void move(glm::vec2 at) = 0;
    virtual void lift() = 0;
    /// Calls `visit` for every object a player can see (active in the hierarchy, not being destroyed), in
    /// scene order.
    virtual void forEachLive(const std::function<void(SceneObject&)>& visit) = 0;
    /// True when a camera shows `object` on the screen, where a tap can reach it.
    virtual bool onScreen(const SceneObject& object) = 0;
};

/// Plays a mini-game one move: what a player who knows the game does now (nothing is a move too).
using Solver = std::function<void(const SceneScript& game, AutoPlayer& player)>;

/// The marker of a mini-game: a step the player plays, open while its script is enabled.
struct MiniGameTraits {
    unsigned ways = 0;  ///< the PlayWays it takes
    Solver solver;      ///< empty: an automatic player has no strategy for it
    bool timed = false; ///< the solver is asked every frame (a game of timing), not after a reaction time
};

/// Everything a class declares of its story (TypeInfo::story).
struct StoryTraits {
    std::vector<TextGroups> texts;
    /// Outcomes reported when it ends one way (SceneScript::reached), listed as "<Type> <outcome>".
    std::vector<std::string> outcomes;
    /// Lists the other items of one instance (after its scene was built, before any of it ran).
    std::function<void(const Component& script, std::vector<ReachableItem>& out)> items;
    std::optional<MiniGameTraits> miniGame;
    VoicedLines voiced;
    /// Lists the routes out of one instance's scene (after its scene was built, before any of it ran).
    std::function<void(const Component& script, std::vector<RouteOut>& out)> routes;
    std::vector<GatedList> gated;
};

} // namespace casework
