#pragma once
// WorldObserver: what a host (the player, a test) may watch besides the log. Every call has an empty
// default, so an observer overrides only what it shows. Calls happen synchronously, in the order of the
// events they report.

#include <string_view>

namespace casework {

class CallbackList;
class SceneObject;
class SceneScript;
class UiText;

class WorldObserver {
public:
    virtual ~WorldObserver() = default;
    /// A scene has been loaded and its scripts created (`index` is its build index).
    virtual void sceneLoaded(std::string_view /*name*/, int /*index*/) {}
    /// A UiText's text has been set to a different value.
    virtual void textChanged(const UiText& /*text*/) {}
    /// A non-empty callback list is about to be invoked.
    virtual void callbacksInvoked(const CallbackList& /*list*/) {}
    /// A button click was dispatched (`accepted` false: its object was inactive or destroyed).
    virtual void buttonClicked(const SceneObject& /*button*/, bool /*accepted*/) {}
    /// A delayed call was scheduled (`due` in game time) or ran.
    virtual void delayedCall(const SceneScript& /*script*/, std::string_view /*operation*/, double /*due*/,
                             bool /*ran*/) {}
    /// A script's own trace line (for example the scenario runner's moves between entries).
    virtual void trace(const SceneScript& /*script*/, std::string_view /*text*/) {}
    /// False when trace lines are dropped: scripts then skip building them, so frames format nothing.
    virtual bool tracing() const { return true; }
    /// False when story moments are dropped (as tracing() for trace lines).
    virtual bool hearsStory() const { return true; }
    /// A moment of the story told by a script for a reader of the run, as a short `kind` word and a text.
    /// The dialogue runner tells "dialogue" (a dialogue started or ended, an answer chosen), "typing" (a
    /// speech starts typing into the UiText on `about`; empty text) and "say" (that speech is fully typed:
    /// `executor: "text"`, after the last text change of `about`). `about` may be null.
    virtual void story(const SceneScript& /*script*/, std::string_view /*kind*/, std::string_view /*text*/,
                       const SceneObject* /*about*/) {}
    /// A part of the authored story has been played, for path coverage: `item` is the path of the record in
    /// the script's fields ("Scenarios[0].EventsSettings[2]", "Dialogs[1].Speechs[0]",
    /// "Dialogs[1].Answers[2]", the latter when the answer is applied) or an outcome of a mini-game ("won",
    /// "lost", "missed", "skipped", "wrong Frames[1]").
    virtual void reached(const SceneScript& /*script*/, std::string_view /*item*/) {}
    /// False when nothing records what was reached (as tracing() for trace lines).
    virtual bool recordsReached() const { return true; }
};

} // namespace casework
