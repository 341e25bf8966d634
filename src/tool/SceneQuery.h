#pragma once
// SceneQuery: what a host that plays by intent reads from the live scene: the answers on screen, the
// buttons that can be pressed, the object a path names, where an object is on the screen. Shared by the
// timeline's intent verbs (answer, tap, until), the terminal player and the explorer, so all three see the
// same choices.

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace casework {

class Component;
class DialogManager;
class EventsSystem;
class SceneObject;
class SceneScript;
class UiButton;
class World;

/// An answer button on screen.
struct ShownAnswer {
    std::string text;    ///< its label
    int love = 0;        ///< the affection it adds (from its dialogue's answer record)
    bool withAd = false; ///< applied only after a rewarded video
    /// the button's object path as timelines write it (`[k]` for a shared name), for `click`
    std::string path;
    UiButton* button = nullptr;
};

/// A mini-game that is running: a script whose type is marked a mini-game (TypeBuilder::miniGame), on a live
/// object and enabled.
struct OpenMiniGame {
    std::string type;  ///< its script's type name
    std::string path;  ///< its object's path
    unsigned ways = 0; ///< the PlayWays it takes
};

namespace scene_query {

/// The object at a path (World::findByPath) for a host that asks before every frame: looked up again only
/// after a change that can make the path name another object or none (an object created, a destruction
/// that took effect, or a change World::liveVersion counts: a destruction requested, an object re-parented,
/// re-ordered, renamed or kept across loads), so that between such changes a look costs three comparisons,
/// not a walk along the path's siblings. It keeps a pointer into the world it last looked in: one made anew
/// looks in another world, since a world built again (at the same address, with the same counts) cannot be
/// told from the one it knew.
class PathLookup {
public:
    PathLookup() = default;
    explicit PathLookup(std::string path) : path_(std::move(path)) {}
    /// The object at the path in `world` now, or null.
    SceneObject* find(const World& world);

private:
    std::string path_;
    const World* world_ = nullptr;
    std::uint64_t live_ = 0, created_ = 0, destroyed_ = 0;
    SceneObject* found_ = nullptr;
};

/// True for an object that is active in the hierarchy and not being destroyed: one the player can see.
bool live(const SceneObject& object);

/// Calls `visit` for every object of the scene (persistent roots first), depth first in sibling order,
/// skipping objects whose destruction is pending or done. Inactive objects are visited too.
void forEachObject(World& world, const std::function<void(SceneObject&)>& visit);

/// Calls `visit` for every live object (see live()), in forEachObject's order. Only the children of an
/// object active in the hierarchy can be live, so a subtree switched off is passed over whole: hosts that
/// look for something on screen before every frame do not pay for what is hidden.
void forEachLiveObject(World& world, const std::function<void(SceneObject&)>& visit);

/// The answer buttons that are active in the scene, in panel order.
std::vector<ShownAnswer> shownAnswers(World& world);

/// The buttons a player could press now: active in the hierarchy, interactable, with at least one listener,
/// and not answer buttons (those are in shownAnswers). By path as timelines write it (a shared name
/// carries `[k]`, so each copy can be clicked), in scene order.
std::vector<std::string> pressableButtons(World& world);
/// The objects of pressableButtons(), in its order: for a player that writes the path of one of them only.
std::vector<const SceneObject*> pressableButtonObjects(World& world);

/// Where a player touches to reach `object`, in screen pixels (origin bottom left): a UI node's world
/// position read as pixels; a world object's position as a live camera shows it: the main camera first,
/// then the other live cameras in scene order. The first camera that shows it on screen with nothing in
/// front of it wins, else the first that shows it on screen at all. None when no camera shows it.
std::optional<glm::vec2> screenPoint(World& world, const SceneObject& object);

/// What a player reads in a UiText: its text without the spans typing hides ("<color=#rrggbb00>...</color>")
/// and without colour tags.
std::string visibleText(std::string_view richText);

/// Where the story's runners are, for a host that asks before every frame: the scenario runners
/// (EventsSystem) and dialogue runners (DialogManager) on live objects, taken from their live lists again
/// only when World::liveVersion moved, so that a look reads what each runner is on, without a type check
/// or a lookup. It keeps pointers into the world it last looked in: one made anew looks in another world
/// (see PathLookup).
class RunnerLook {
public:
    /// True when a scenario runner of the scene is on the entry `id`.
    bool onEntry(const World& world, std::string_view id);
    /// True when a dialogue runner of the scene is playing (or offering the answers of) dialogue `id`.
    bool inDialogue(const World& world, std::string_view id);

private:
    // The scripts of one type as the world's live list held them at `version` (each list is taken only by
    // the looks that read it).
    template <class T>
    struct Kept {
        const World* world = nullptr;
        std::uint64_t version = 0;
        std::vector<const T*> scripts;
    };
    template <class T>
    static const std::vector<const T*>& current(Kept<T>& kept, const World& world);

    Kept<EventsSystem> scenarios_;
    Kept<DialogManager> dialogues_;
};

/// The mini-games that are running, in scene order.
std::vector<OpenMiniGame> openMiniGames(World& world);

/// Calls `visit` for every mini-game on a live object (see live(); no ancestor being destroyed either),
/// enabled or not, in no particular order: read from the mini-games' live lists (a mini-game type is
/// tracked live), so a host that asks before every frame pays for what is live, not for the scene's size.
/// What it visits changes only when World::liveVersion does; the running ones (openMiniGames) are those
/// of them that are enabled.
void forEachLiveMiniGame(World& world, const std::function<void(const SceneScript&)>& visit);

/// True when component `a` comes before `b` in scene order: its object first in a walk of the scene
/// (forEachObject), or on the same object, first among its components.
bool inSceneOrder(const Component& a, const Component& b);

/// The objects with an Item that a live camera shows on the screen (what an evidence pick can be tapped
/// on), by path as timelines write it, in scene order.
std::vector<std::string> tappableItems(World& world);

/// The tap overlays waiting for a touch anywhere on the screen (TapToContinue), by path in scene order.
std::vector<std::string> tapOverlays(World& world);

/// Reads a double-quoted string at the start of `text` (after spaces), with \" and \\ escapes. Returns the
/// length read (0 when `text` does not start with a well-formed quoted string) and sets `out`.
std::size_t readQuoted(std::string_view text, std::string& out);

/// `text` as a double-quoted string with \" and \\ escaped (what readQuoted reads back).
std::string quote(std::string_view text);

} // namespace scene_query
} // namespace casework
