#pragma once
// Transcript: the player's record of a run, one event per line, stamped with the frame and both clocks.
//
// Text:  [f12 t=0.240 r=0.240] info: Interstitial loaded
// JSONL: {"frame":12,"time":0.240,"real":0.240,"kind":"info","text":"Interstitial loaded"}
// Times are seconds with exactly three decimals. It watches the world (log, scene loads, prefs writes and,
// with tracing, the observer's events) and is the world's TranscriptSink for simulated services. Lines are
// streamed (printed and handed to `onLine` as they happen) and never kept, so memory stays flat however long
// a run is. With `lines` (--trace=lines), a speech shows once, as a `say` line when it is fully typed,
// instead of every state of its typing, and `dialogue` lines tell which dialogue started and which answer
// was chosen. In text format, unless tracing everything (`trace` without `lines`: the complete record that
// golden transcripts are made of), a run of identical consecutive `info` lines shows as its first line with
// the count and the last frame: "info: Replies ... (9 times, to f515)". In text lines, control characters of
// names and texts are escaped (`\n`, `\x1b`, `\u009b`) so that authored data can neither forge a line nor
// drive the terminal; JSON lines escape them as JSON does.

#include "casework/engine/core/ControlEscape.h"
#include "casework/engine/core/Reflection.h"
#include "casework/engine/core/WorldObserver.h"
#include "casework/host/TranscriptSink.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace casework {

class World;
class PrefsStore;

class Transcript : public TranscriptSink, public WorldObserver {
public:
    enum class Format { Text, Jsonl };
    struct Options {
        Format format = Format::Text;
        bool trace = false;
        /// With `trace`: speeches once typed (`say`) and `dialogue` lines; repeated info lines folded in text
        /// (as they are without `trace`).
        bool lines = false;
        bool colour = false;
        std::FILE* out = nullptr;       ///< where lines are printed as they happen (null: not printed)
        std::FILE* analytics = nullptr; ///< analytics events as JSON lines (null: none)
        /// Called with every line (without its newline, never coloured) as it is recorded (may be empty).
        std::function<void(const std::string& line)> onLine;
        /// Called with the kind and text of every line before it is formatted (trace-only lines only when
        /// tracing), and with every moment of the story that scripts tell the observer ("say" when a
        /// speech is fully typed, "dialogue"), which are not lines of their own. May be empty.
        std::function<void(std::string_view kind, std::string_view text)> onEvent;
        /// Also told of every scene load and every record reached (may be null): the coverage recorder.
        WorldObserver* watcher = nullptr;
    };

    Transcript(World& world, Options options);
    ~Transcript() override;
    Transcript(const Transcript&) = delete;
    Transcript& operator=(const Transcript&) = delete;

    /// Also records every write to `store`: `prefs: KEY = VALUE`, or `prefs: KEY = VALUE FAILED: WHY` for
    /// a write the store could not keep (a write lost with its frame's commit shows a second time so).
    void watchPrefs(PrefsStore& store);
    /// While set, lines are stamped as belonging to the coming frame (the timeline's input for it).
    void setInputPhase(bool on, double frameTime);

    /// Stops watching the world (before it is destroyed); lines already recorded stay.
    void detach();
    /// Scene loads seen so far.
    std::uint64_t sceneLoads() const { return sceneLoads_; }

    /// True once printing a line to `out` or an event to `analytics` has failed (a full disk, a closed
    /// pipe): the run's record is incomplete.
    bool writeFailed() const { return writeFailed_; }
    /// The first `error` line recorded, as printed (without colour); empty while there is none.
    const std::string& firstError() const { return firstError_; }
    /// The first warning line recorded: a `timeline` line (an action that could not be carried out) or a
    /// `warning` line; empty while there is none.
    const std::string& firstWarning() const { return firstWarning_; }

    // TranscriptSink
    void record(std::string_view kind, std::string_view text) override;
    void analytics(std::string_view name, std::string_view paramsJson) override;
    // WorldObserver
    void sceneLoaded(std::string_view name, int index) override;
    void textChanged(const UiText& text) override;
    void callbacksInvoked(const CallbackList& list) override;
    void buttonClicked(const SceneObject& button, bool accepted) override;
    void delayedCall(const SceneScript& script, std::string_view operation, double due, bool ran) override;
    void trace(const SceneScript& script, std::string_view text) override;
    void story(const SceneScript& script, std::string_view kind, std::string_view text,
               const SceneObject* about) override;
    bool tracing() const override { return options_.trace; }
    bool hearsStory() const override { return options_.onEvent || (options_.trace && options_.lines); }
    void reached(const SceneScript& script, std::string_view item) override;
    bool recordsReached() const override { return options_.watcher != nullptr; }

    /// A structured record (a state dump): text format "kind: {compact JSON}", JSONL format
    /// {"frame":..,"time":..,"real":..,"kind":"dump","data":{...}}.
    void recordJson(std::string_view kind, const Json& data) override;
    /// Records a trace-only line (dropped unless tracing).
    void traceLine(std::string_view kind, std::string_view text);

private:
    struct Stamp {
        std::uint64_t frame;
        double time, real;
    };
    /// Identical info lines seen in a row, not printed yet (folding).
    struct Repeat {
        std::string text;
        Stamp first;
        std::uint64_t lastFrame = 0;
        std::size_t count = 0;
    };
    Stamp stamp() const;
    /// A line without telling onEvent: folded (with `lines`, in text) or printed.
    void write(std::string_view kind, std::string_view text);
    std::string format(std::string_view kind, std::string_view text, const Stamp& s) const;
    void print(std::string_view kind, std::string_view text, const Stamp& s);
    /// Prints the held run of info lines, if any.
    void flushRepeat();
    void emit(std::string line, bool red);

    World& world_;
    Options options_;
    int logSink_ = 0;
    bool attached_ = true;
    PrefsStore* watched_ = nullptr;
    std::uint64_t sceneLoads_ = 0;
    bool inputPhase_ = false;
    double frameTime_ = 0.0;
    bool writeFailed_ = false;
    std::string firstError_, firstWarning_;
    std::optional<Repeat> repeat_;
    /// Widgets being typed into, once each (their text changes are not shown); emptied at a scene load.
    std::vector<const SceneObject*> typing_;
};

/// A float as the transcript prints it: the shortest text that reads back as the same 32-bit float.
std::string formatFloat(float value);

} // namespace casework
