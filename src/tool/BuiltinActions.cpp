// The player's own timeline verbs: touch, click, timescale, dump and quit. They are registered like the
// verbs of the simulated services, so the timeline, the help and every host see one list.

#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/World.h"
#include "casework/engine/ui/UiButton.h"
#include "casework/host/FingerTracker.h"
#include "casework/host/TimelineActions.h"
#include "casework/host/TranscriptSink.h"
#include "tool/DumpRequest.h"
#include "tool/NumberText.h"

#include <fmt/format.h>

#include <cfloat>
#include <climits>
#include <optional>

namespace casework {
namespace {

// Serves as both the registered usage and the text of the parse errors, so the two cannot drift
// apart.
constexpr const char* kTouchUsage = "touch down|move FINGER X Y, touch up FINGER [X Y], touch cancel FINGER";
constexpr double kMaxTimeScale = 100.0;

// Turns the convention of the finger and dump calls, where an empty string means success, into an
// outcome.
ActionOutcome fromMessage(std::string problem) {
    return problem.empty() ? ActionOutcome::done() : ActionOutcome::problem(std::move(problem));
}

// A screen coordinate: any number a float holds (pixels; off-screen positions are allowed).
bool coordinate(const std::string& text, float& out) {
    double d = 0;
    // The range is tested before narrowing because converting a double beyond FLT_MAX to float is
    // undefined. On failure out keeps its old value.
    if (!number_text::real(text, d) || std::fabs(d) > FLT_MAX) return false;
    out = static_cast<float>(d);
    return true;
}

// Like the other parsers here, returns an empty string and sets run on success, or returns the
// message and leaves run alone. Everything that can be judged from the words is refused here,
// before the action runs.
std::string parseTouch(const TimelineArgs& a, TimelineRun& run) {
    const std::vector<std::string>& w = a.words;
    if (w.size() < 2) return std::string("expected ") + kTouchUsage;
    const std::string phase = w[0];
    const bool needsXY = phase == "down" || phase == "move";
    if (!needsXY && phase != "up" && phase != "cancel") return std::string("expected ") + kTouchUsage;
    // down and move need exactly four words and cancel exactly two, while up takes either. "up 1
    // 10" has three words and is refused, since a lone X is no position.
    if (w.size() != (needsXY ? 4u : 2u) && !(phase == "up" && w.size() == 4))
        return std::string("expected ") + kTouchUsage;
    long long finger = 0;
    // The bounds make the later cast to int lossless: 2147483648 is refused here instead of
    // changing its value.
    if (!number_text::integer(w[1], finger) || finger < INT_MIN || finger > INT_MAX)
        return "a finger is a whole number that fits 32 bits";
    // Stays empty when up or cancel comes without a position, which keeps "no position" distinct
    // from the point 0, 0.
    std::optional<glm::vec2> at;
    if (w.size() == 4) {
        glm::vec2 p;
        if (!coordinate(w[2], p.x) || !coordinate(w[3], p.y))
            return fmt::format("the position is two numbers (pixels, at most {:g} either way)", FLT_MAX);
        at = p;
    }
    // Captures copies, so the action does not depend on the parser's arguments when it runs later.
    run = [phase, id = static_cast<int>(finger), at](TimelineContext& cx) {
        // down has passed the four-word test, so at is set here and the zero fallback never takes
        // effect.
        if (phase == "down") return fromMessage(cx.fingers.down(id, at.value_or(glm::vec2(0.0f))));
        if (phase == "move") return fromMessage(cx.fingers.move(id, at));
        if (phase == "up") return fromMessage(cx.fingers.up(id, at));
        return fromMessage(cx.fingers.cancel(id, at));
    };
    return {};
}

std::string parseClick(const TimelineArgs& a, TimelineRun& run) {
    if (a.rest.empty()) return "expected click OBJECT/PATH";
    // The path is looked up when the action runs, not when it is parsed, so the object need not
    // exist yet at parse time.
    run = [path = a.rest](TimelineContext& cx) {
        SceneObject* o = cx.world.findByPath(path);
        if (!o) return ActionOutcome::problem(fmt::format("no object at \"{}\"", path));
        auto* button = o->get<UiButton>();
        if (!button) return ActionOutcome::problem(fmt::format("{} has no UiButton", o->path()));
        cx.world.queueClick(*button);
        return ActionOutcome::done();
    };
    return {};
}

std::string parseTimescale(const TimelineArgs& a, TimelineRun& run) {
    double scale = 0;
    // The word count is tested first so that words[0] is read only when it exists. Both ends, 0
    // and 100, are accepted.
    if (a.words.size() != 1 || !number_text::real(a.words[0], scale) || scale < 0 || scale > kMaxTimeScale)
        return fmt::format("expected timescale SCALE (a number from 0 to {:g})", kMaxTimeScale);
    run = [scale = static_cast<float>(scale)](TimelineContext& cx) {
        cx.world.setTimeScale(scale);
        return ActionOutcome::done();
    };
    return {};
}

std::string parseDump(const TimelineArgs& a, TimelineRun& run) {
    if (a.rest.empty()) return "expected dump OBJECT/PATH [subtree] or dump statics";
    run = [what = a.rest](TimelineContext& cx) {
        // Without a transcript there is nowhere to write, so the action counts as done and the
        // path is not looked at.
        if (!cx.transcript) return ActionOutcome::done();
        return fromMessage(dumpInto(cx.world, *cx.transcript, what));
    };
    return {};
}

std::string parseQuit(const TimelineArgs& a, TimelineRun& run) {
    if (!a.words.empty()) return "quit takes no argument";
    run = [](TimelineContext& cx) {
        // Only raises a flag in the context; the action itself returns normally.
        cx.quit = true;
        return ActionOutcome::done();
    };
    return {};
}

// The comma operator runs the add calls from left to right for their effect and then yields true,
// so the verbs are registered during static initialisation.
[[maybe_unused]] const bool registered =
    (TimelineActions::add("touch", kTouchUsage, parseTouch),
     TimelineActions::add("click", "click OBJECT/PATH", parseClick),
     TimelineActions::add("timescale", "timescale SCALE", parseTimescale),
     TimelineActions::add("dump", "dump OBJECT/PATH [subtree] | dump statics", parseDump),
     TimelineActions::add("quit", "quit", parseQuit), true);

} // namespace
} // namespace casework
