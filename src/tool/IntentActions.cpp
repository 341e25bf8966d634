// The timeline verbs that play by intent: `until` waits for the game instead of the clock, `answer` presses
// an answer by its text, `tap` and `drag` touch objects where the screen shows them. A walkthrough written
// with them keeps working when a speech gets longer or a walk slower, since nothing in it names a time
// that the game's content decides.

#include "casework/engine/core/Log.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/World.h"
#include "casework/engine/ui/UiButton.h"
#include "casework/engine/ui/UiText.h"
#include "casework/host/FingerTracker.h"
#include "casework/host/TimelineActions.h"
#include "casework/host/TranscriptSink.h"
#include "tool/NumberText.h"
#include "tool/SceneQuery.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace casework {
namespace {

constexpr const char* kUntilUsage =
    "until active|inactive PATH | text PATH contains \"TEXT\" | entry \"ID\" | "
    "dialogue \"ID\" done | scene NAME | log \"TEXT\" [within SECONDS]";
constexpr double kMaxWithin = 1e7; // seconds; far beyond any run, and exact in frames

// What an `until` waits for, read once from its words.
struct Condition {
    enum class Kind { Active, Inactive, Text, Entry, Dialogue, Scene, Log };
    Kind kind = Kind::Scene;
    std::string path; // active, inactive, text: the object
    std::string text; // text: the words; entry, dialogue: the id; scene: the name; log: the words
};

// What an `until` watches while it waits. Shared by the copies of one prepared action; reset each time the
// action starts waiting (`firstRun`), so a timeline can be played again, in a world built anew. A wait
// asks before every frame, so it keeps what it found and looks again only when that can have changed.
struct Watch {
    double since = 0.0;              // real time when the wait began
    std::uint64_t frame = 0;         // the frame before which it began
    scene_query::PathLookup object;  // active, inactive, text: the object at the condition's path
    scene_query::RunnerLook runners; // entry, dialogue
    // text: the text last read, which did not hold: its version then, and the destructions the world had
    // seen (after one, another text may stand at the same address)
    const UiText* shown = nullptr;
    std::uint64_t version = 0, destroyed = 0;
    bool seen = false;           // dialogue: it was current at some point of the wait
    std::shared_ptr<bool> heard; // log: the line was written (set by the sink, which may outlive the wait)
    int logSink = -1;
    Log* log = nullptr;
    void stopListening() {
        if (log && logSink >= 0) log->removeSink(logSink);
        log = nullptr;
        logSink = -1;
    }
};

// Reads `"TEXT"` filling all of `text`; false when it is something else.
bool wholeQuoted(std::string_view text, std::string& out) {
    const std::size_t end = scene_query::readQuoted(text, out);
    return end != 0 && text.find_first_not_of(" \t", end) == std::string_view::npos;
}

// The condition named by `what` (the words after `until`, without `within`), or what is wrong with it.
std::string readCondition(std::string_view what, Condition& out) {
    using Kind = Condition::Kind;
    const std::size_t kindEnd = std::min(what.find_first_of(" \t"), what.size());
    const std::string kind(what.substr(0, kindEnd));
    const std::size_t argAt = what.find_first_not_of(" \t", kindEnd);
    const std::string arg = argAt == std::string_view::npos ? "" : std::string(what.substr(argAt));
    if (kind == "active" || kind == "inactive") {
        if (arg.empty()) return "expected until " + kind + " PATH";
        out = {kind == "active" ? Kind::Active : Kind::Inactive, arg, {}};
        return {};
    }
    if (kind == "text") {
        const std::size_t at = arg.find(" contains ");
        out = {Kind::Text, arg.substr(0, std::min(at, arg.size())), {}};
        if (at == std::string::npos || at == 0 ||
            !wholeQuoted(std::string_view(arg).substr(at + 10), out.text))
            return "expected until text PATH contains \"TEXT\"";
        return {};
    }
    if (kind == "entry") {
        out.kind = Kind::Entry;
        if (!wholeQuoted(arg, out.text)) return "expected until entry \"ID\"";
        return {};
    }
    if (kind == "dialogue") {
        out.kind = Kind::Dialogue;
        const std::size_t end = scene_query::readQuoted(arg, out.text);
        if (end == 0 || arg.substr(std::min(arg.find_first_not_of(" \t", end), arg.size())) != "done")
            return "expected until dialogue \"ID\" done";
        return {};
    }
    if (kind == "scene") {
        if (arg.empty()) return "expected until scene NAME";
        out = {Kind::Scene, {}, arg};
        return {};
    }
    if (kind == "log") {
        out.kind = Kind::Log;
        if (!wholeQuoted(arg, out.text)) return "expected until log \"TEXT\"";
        return {};
    }
    return fmt::format("unknown condition \"{}\"", kind);
}

// Starts watching for `c` in the world of `cx` (the wait begins before the coming frame).
void startWatching(const Condition& c, TimelineContext& cx, Watch& w) {
    w.stopListening();
    w = Watch{};
    w.since = cx.world.realTime();
    w.frame = cx.world.frameCount() + 1;
    w.object = scene_query::PathLookup(c.path);
    if (c.kind != Condition::Kind::Log) return;
    // A line written since the wait began, found by a sink of its own while it waits.
    w.heard = std::make_shared<bool>(false);
    w.log = &cx.world.log();
    w.logSink = w.log->addSink([heard = w.heard, text = c.text](LogLevel, std::string_view line) {
        *heard = *heard || line.find(text) != std::string_view::npos;
    });
}

// True when the text at the condition's path shows its words. A text that did not show them is read again
// only once it changed (its version, or the object the path names).
bool textShows(const Condition& c, World& world, Watch& w) {
    const SceneObject* o = w.object.find(world);
    const UiText* t = o ? o->get<UiText>() : nullptr;
    if (!t) return false;
    if (t == w.shown && t->version() == w.version && world.objectsDestroyed() == w.destroyed) return false;
    if (scene_query::visibleText(t->textUtf8()).find(c.text) != std::string::npos) return true;
    w.shown = t;
    w.version = t->version();
    w.destroyed = world.objectsDestroyed();
    return false;
}

// True when the wait for `c` is over. Asked before each frame while the action waits.
bool holds(const Condition& c, TimelineContext& cx, Watch& w) {
    using Kind = Condition::Kind;
    switch (c.kind) {
    case Kind::Active:
    case Kind::Inactive: {
        const SceneObject* o = w.object.find(cx.world);
        return (o && o->activeInHierarchy() && !o->destroyPending()) == (c.kind == Kind::Active);
    }
    case Kind::Text:
        return textShows(c, cx.world, w);
    case Kind::Entry:
        return w.runners.onEntry(cx.world, c.text);
    case Kind::Dialogue: {
        // Done: it was playing during the wait (or when it began) and is not any more.
        const bool current = w.runners.inDialogue(cx.world, c.text);
        w.seen = w.seen || current;
        return w.seen && !current;
    }
    case Kind::Scene:
        return cx.world.activeSceneName() == c.text;
    case Kind::Log:
        if (*w.heard) w.stopListening();
        return *w.heard;
    }
    return false;
}

std::string parseUntil(const TimelineArgs& a, TimelineRun& run) {
    std::string what = a.rest;
    std::optional<double> within;
    const std::vector<std::string>& w = a.words;
    if (w.size() >= 2 && w[w.size() - 2] == "within") {
        double seconds = 0;
        if (!number_text::real(w.back(), seconds) || seconds < 0 || seconds > kMaxWithin)
            return fmt::format("within takes seconds from 0 to {:g}", kMaxWithin);
        within = seconds;
        what = what.substr(0, what.rfind("within"));
        what.erase(what.find_last_not_of(" \t") + 1);
    }
    Condition condition;
    if (std::string problem = readCondition(what, condition); !problem.empty()) return problem;
    run = [condition, within, what, watch = std::make_shared<Watch>()](TimelineContext& cx) {
        Watch& state = *watch;
        if (cx.firstRun) startWatching(condition, cx, state);
        const double waited = cx.world.realTime() - state.since;
        if (holds(condition, cx, state)) {
            if (cx.transcript)
                cx.transcript->record("until", fmt::format("{} (after {:.3f} s)", what, waited));
            return ActionOutcome::done();
        }
        // Within a hundredth of a frame, as timeline times are, so that "within 2" allows 2 s of frames.
        if (within && waited >= *within - 1e-6) {
            state.stopListening();
            return ActionOutcome::failed(
                fmt::format("{}: not within {:g} s (waited from frame {} to frame {})", what, *within,
                            state.frame, cx.world.frameCount() + 1));
        }
        return ActionOutcome::waiting();
    };
    return {};
}

std::string shownList(const std::vector<ShownAnswer>& shown) {
    if (shown.empty()) return "no answers are shown";
    std::string list;
    for (const ShownAnswer& s : shown)
        list += (list.empty() ? "" : ", ") + scene_query::quote(s.text);
    return "shown: " + list;
}

std::string parseAnswer(const TimelineArgs& a, TimelineRun& run) {
    std::string text;
    if (!wholeQuoted(a.rest, text)) return "expected answer \"TEXT\" (the text of a shown answer button)";
    run = [text](TimelineContext& cx) {
        const std::vector<ShownAnswer> shown = scene_query::shownAnswers(cx.world);
        const auto it =
            std::find_if(shown.begin(), shown.end(), [&](const ShownAnswer& s) { return s.text == text; });
        if (it == shown.end())
            return ActionOutcome::problem(
                fmt::format("no answer {} ({})", scene_query::quote(text), shownList(shown)));
        cx.world.queueClick(*it->button);
        return ActionOutcome::done();
    };
    return {};
}

// The screen point of the object at `path`, or what is wrong.
std::string pointOf(World& world, const std::string& path, glm::vec2& out) {
    const SceneObject* o = world.findByPath(path);
    if (!o) return fmt::format("no object at \"{}\"", path);
    const std::optional<glm::vec2> p = scene_query::screenPoint(world, *o);
    if (!p) return fmt::format("{} is not on the screen of any live camera", o->path());
    out = *p;
    return {};
}

// A finger that is not on the screen: one above every finger that is (the timeline's own fingers stay
// free for its touch lines).
int freeFinger(const FingerTracker& fingers) {
    int finger = 100;
    for (const Touch& t : fingers.touches())
        finger = std::max(finger, t.fingerId + 1);
    return finger;
}

std::string parseTap(const TimelineArgs& a, TimelineRun& run) {
    if (a.rest.empty()) return "expected tap OBJECT/PATH";
    run = [path = a.rest](TimelineContext& cx) {
        glm::vec2 at;
        if (std::string problem = pointOf(cx.world, path, at); !problem.empty())
            return ActionOutcome::problem(problem);
        const int finger = freeFinger(cx.fingers);
        cx.fingers.down(finger, at);
        cx.fingers.up(finger, at);
        return ActionOutcome::done();
    };
    return {};
}

// `drag FROM TO [SECONDS]`: a finger put down on FROM, moved along the straight line in every later frame
// and lifted on TO in the first frame SECONDS (default 0.2) after it went down, never in the same frame.
// Paths with spaces are written "FROM to TO".
constexpr double kDefaultDrag = 0.2;
constexpr double kMaxDrag = 3600.0;

std::string parseDrag(const TimelineArgs& a, TimelineRun& run) {
    std::vector<std::string> w = a.words;
    std::string rest = a.rest;
    double seconds = kDefaultDrag;
    if (w.size() >= 3 && !(w.size() == 3 && w[1] == "to") && number_text::real(w.back(), seconds)) {
        if (seconds < 0 || seconds > kMaxDrag)
            return fmt::format("a drag lasts SECONDS from 0 to {:g}", kMaxDrag);
        rest.erase(rest.find_last_not_of(" \t", rest.rfind(w.back()) - 1) + 1);
        w.pop_back();
    }
    std::string from, to;
    if (const std::size_t at = rest.find(" to "); at != std::string::npos) {
        from = rest.substr(0, at);
        to = rest.substr(at + 4);
    } else if (w.size() == 2) {
        from = w[0];
        to = w[1];
    }
    if (from.empty() || to.empty())
        return "expected drag FROM/PATH TO/PATH [SECONDS] (FROM to TO: paths with spaces)";
    struct Stroke {
        int finger = 0;
        double since = 0.0;
        glm::vec2 start{0.0f}, end{0.0f};
    };
    run = [from, to, seconds, stroke = std::make_shared<Stroke>()](TimelineContext& cx) {
        Stroke& s = *stroke;
        if (cx.firstRun) {
            if (std::string problem = pointOf(cx.world, from, s.start); !problem.empty())
                return ActionOutcome::problem(problem);
            if (std::string problem = pointOf(cx.world, to, s.end); !problem.empty())
                return ActionOutcome::problem(problem);
            s.finger = freeFinger(cx.fingers);
            s.since = cx.world.realTime();
            cx.fingers.down(s.finger, s.start);
            return ActionOutcome::waiting();
        }
        const double done = seconds <= 0 ? 1.0 : (cx.world.realTime() - s.since) / seconds;
        if (done >= 1.0 - 1e-6) {
            cx.fingers.up(s.finger, s.end);
            return ActionOutcome::done();
        }
        cx.fingers.move(s.finger, s.start + (s.end - s.start) * static_cast<float>(done));
        return ActionOutcome::waiting();
    };
    return {};
}

[[maybe_unused]] const bool registered =
    (TimelineActions::add("until", kUntilUsage, parseUntil),
     TimelineActions::add("answer", "answer \"TEXT\"", parseAnswer),
     TimelineActions::add("tap", "tap OBJECT/PATH", parseTap),
     TimelineActions::add("drag", "drag FROM/PATH TO/PATH [SECONDS]", parseDrag), true);

} // namespace
} // namespace casework
