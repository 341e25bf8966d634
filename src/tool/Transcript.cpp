/*
 * Turns what happens in a running World into stamped lines, as text or JSON, for a stream and for
 * callbacks. The constructor hooks the transcript into the world's log, observer and service, and
 * detach() unhooks it. An event usually passes through record(), which tells onEvent, then
 * write(), which folds repeated info lines, then print() and emit(). A folded line is held in
 * repeat_ until a different line or detach() flushes it. typing_ links story() and textChanged():
 * it lists the texts still being typed.
 */
#include "tool/Transcript.h"

#include "casework/engine/core/CallbackList.h"
#include "casework/engine/core/Component.h"
#include "casework/engine/core/FieldCodec.h"
#include "casework/engine/core/JsonText.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/SceneScript.h"
#include "casework/engine/core/World.h"
#include "casework/engine/store/PrefsStore.h"
#include "casework/engine/ui/UiText.h"

#include <fmt/format.h>

#include <algorithm>

namespace casework {
namespace {

std::string jsonQuoted(std::string_view text) {
    return jsonText(Json(std::string(text)));
}

std::string argumentText(const OpArg& arg) {
    // The last branch takes every alternative not named above it, so a new one must offer isSet()
    // and owner() or get its own branch. Strings are quoted, which tells "3" from the number 3.
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>)
                return "";
            else if constexpr (std::is_same_v<V, bool>)
                return v ? "true" : "false";
            else if constexpr (std::is_same_v<V, int>)
                return std::to_string(v);
            else if constexpr (std::is_same_v<V, float>)
                return formatFloat(v);
            else if constexpr (std::is_same_v<V, std::string>)
                return jsonQuoted(v);
            else if constexpr (std::is_same_v<V, const Asset*>)
                return v ? v->name : "null";
            else
                return v.isSet() ? v.owner()->path() : "null";
        },
        arg);
}

} // namespace

std::string formatFloat(float value) {
    return fmt::format("{}", value);
}

// The world now holds pointers to this object in three places, so it must outlive the transcript
// unless detach() is called first.
Transcript::Transcript(World& world, Options options) : world_(world), options_(options) {
    logSink_ = world_.log().addSink(
        [this](LogLevel level, std::string_view text) { record(toString(level), text); });
    world_.setObserver(this);
    world_.setService<TranscriptSink>(this);
}

Transcript::~Transcript() {
    detach();
}

// The held repeat is printed first, or the last info line of a run would be lost. A second call,
// such as the destructor's after an explicit one, leaves the world alone.
void Transcript::detach() {
    flushRepeat();
    if (!attached_) return;
    attached_ = false;
    world_.log().removeSink(logSink_);
    if (watched_) watched_->setWriteObserver({});
    // Another observer or sink may have taken the place since; it is cleared only while it is
    // still this one.
    if (world_.observer() == this) world_.setObserver(nullptr);
    if (world_.service<TranscriptSink>() == this) world_.setService<TranscriptSink>(nullptr);
}

void Transcript::watchPrefs(PrefsStore& store) {
    watched_ = &store;
    store.setWriteObserver([this](std::string_view key, const PrefsValue& value, std::string_view failure) {
        const std::string shown = std::holds_alternative<int>(value)
                                      ? std::to_string(std::get<int>(value))
                                      : jsonQuoted(std::get<std::string>(value));
        // A lost write must never read like a kept one: the designer would trust progress that is gone.
        if (failure.empty())
            record("prefs", fmt::format("{} = {}", key, shown));
        else
            record("prefs", fmt::format("{} = {} FAILED: {}", key, shown, failure));
    });
}

void Transcript::setInputPhase(bool on, double frameTime) {
    inputPhase_ = on;
    frameTime_ = frameTime;
}

// With frame 29 done, both clocks at 0.483, frames of 1/60 s and a time scale of 0, input is
// stamped f30 t=0.483 r=0.500: a paused game holds its own clock, not the real one.
Transcript::Stamp Transcript::stamp() const {
    if (!inputPhase_) return {world_.frameCount(), world_.time(), world_.realTime()};
    // Input applied before a frame belongs to that frame, whose clocks it shows.
    return {world_.frameCount() + 1, world_.time() + frameTime_ * world_.timeScale(),
            world_.realTime() + frameTime_};
}

// onEvent is told before any folding, so an info line repeated five times reaches it five times
// even when the output shows it once.
void Transcript::record(std::string_view kind, std::string_view text) {
    if (options_.onEvent) options_.onEvent(kind, text);
    write(kind, text);
}

void Transcript::write(std::string_view kind, std::string_view text) {
    const Stamp s = stamp();
    // Folding: text without --trace, or with --trace=lines; --trace alone is the complete record.
    if (options_.format != Format::Text || (options_.trace && !options_.lines)) return print(kind, text, s);
    // The same info text at f10, f11 and f12 becomes one line stamped f10 that ends in "(3 times,
    // to f12)". Any other line flushes it first, which keeps the output in order.
    if (kind == "info" && repeat_ && repeat_->text == text) {
        ++repeat_->count;
        repeat_->lastFrame = s.frame;
        return;
    }
    flushRepeat();
    if (kind == "info") {
        repeat_ = Repeat{std::string(text), s, s.frame, 1};
        return;
    }
    print(kind, text, s);
}

void Transcript::flushRepeat() {
    if (!repeat_) return;
    // repeat_ is emptied before printing, so an event recorded from within the onLine callback
    // finds nothing held and cannot print the line twice.
    const Repeat r = std::move(*repeat_);
    repeat_.reset();
    print("info", r.count == 1 ? r.text : fmt::format("{} ({} times, to f{})", r.text, r.count, r.lastFrame),
          r.first);
}

std::string Transcript::format(std::string_view kind, std::string_view text, const Stamp& s) const {
    if (options_.format == Format::Jsonl)
        return fmt::format("{{\"frame\":{},\"time\":{:.3f},\"real\":{:.3f},\"kind\":{},\"text\":{}}}",
                           s.frame, s.time, s.real, jsonQuoted(kind), jsonQuoted(text));
    return fmt::format("[f{} t={:.3f} r={:.3f}] {}: {}", s.frame, s.time, s.real, escapeControls(kind),
                       escapeControls(text));
}

void Transcript::print(std::string_view kind, std::string_view text, const Stamp& s) {
    // The first error and the first warning are kept as formatted lines even when nothing is
    // printed; a timeline line counts as a warning.
    const bool firstError = kind == "error" && firstError_.empty();
    const bool firstWarning = (kind == "warning" || kind == "timeline") && firstWarning_.empty();
    // A line that no one reads is not formatted: the explorer's transcripts print nothing and hear every
    // line through onEvent, before it would be formatted.
    if (!firstError && !firstWarning && !options_.out && !options_.onLine) return;
    std::string line = format(kind, text, s);
    if (firstError) firstError_ = line;
    if (firstWarning) firstWarning_ = line;
    emit(std::move(line), options_.colour && kind == "error");
}

void Transcript::emit(std::string line, bool red) {
    // The colour codes go to the stream alone; onLine gets the plain line.
    if (options_.out &&
        std::fprintf(options_.out, "%s%s%s\n", red ? "\x1b[31m" : "", line.c_str(), red ? "\x1b[0m" : "") < 0)
        writeFailed_ = true;
    if (options_.onLine) options_.onLine(line);
}

// Text format sends the data down the usual path as a string. JSONL nests it as a value under
// "data" instead, so a reader need not parse a string a second time. That branch goes straight to
// emit(): nothing is folded in JSONL, so no held line has to be flushed first.
void Transcript::recordJson(std::string_view kind, const Json& data) {
    if (options_.format == Format::Text) return record(kind, jsonText(data));
    if (options_.onEvent) options_.onEvent(kind, jsonText(data));
    const Stamp s = stamp();
    emit(fmt::format("{{\"frame\":{},\"time\":{:.3f},\"real\":{:.3f},\"kind\":{},\"data\":{}}}", s.frame,
                     s.time, s.real, jsonQuoted(kind), jsonText(data)),
         false);
}

void Transcript::analytics(std::string_view name, std::string_view paramsJson) {
    record("analytics", fmt::format("{} {}", name, paramsJson));
    if (!options_.analytics) return;
    const Stamp s = stamp();
    // paramsJson is copied in unquoted, so it must already be valid JSON. Its length is passed
    // because a string_view need not end in a null. Flushing each line makes a failed write show
    // here and not at some later one.
    const int printed =
        std::fprintf(options_.analytics, "{\"frame\":%llu,\"time\":%.3f,\"event\":%s,\"params\":%.*s}\n",
                     static_cast<unsigned long long>(s.frame), s.time, jsonQuoted(name).c_str(),
                     static_cast<int>(paramsJson.size()), paramsJson.data());
    if (printed < 0 || std::fflush(options_.analytics) != 0) writeFailed_ = true;
}

void Transcript::traceLine(std::string_view kind, std::string_view text) {
    if (options_.trace) record(kind, text);
}

void Transcript::sceneLoaded(std::string_view name, int index) {
    ++sceneLoads_;
    typing_.clear(); // typing cut short by the load never says its speech; its widgets are gone
    if (options_.watcher) options_.watcher->sceneLoaded(name, index);
    record("scene", fmt::format("{} (index {})", name, index));
}

void Transcript::reached(const SceneScript& script, std::string_view item) {
    if (options_.watcher) options_.watcher->reached(script, item);
}

// A speech typed letter by letter changes its text at each step: "Hi" would give one line for "H"
// and another for "Hi". With --trace=lines such changes are skipped from the "typing" event until
// the "say" that ends it.
void Transcript::textChanged(const UiText& text) {
    if (!options_.trace) return;
    if (options_.lines && std::find(typing_.begin(), typing_.end(), &text.object()) != typing_.end()) return;
    record("text", fmt::format("{} = {}", text.object().path(), jsonQuoted(text.textUtf8())));
}

void Transcript::callbacksInvoked(const CallbackList& list) {
    if (!options_.trace) return;
    std::string calls;
    for (const CallbackBinding& b : list.bindings) {
        // A binding is shown by its component's owner when it has a component, otherwise by its
        // object; with neither set it prints (none).
        const RefBase& target = b.component.isSet() ? static_cast<const RefBase&>(b.component) : b.object;
        std::string where = target.isSet() ? target.owner()->path() : "(none)";
        if (target.isSet() && !target.present()) where += " (destroyed)";
        calls += fmt::format("{}{} {}({})", calls.empty() ? "" : ", ", where, b.callName,
                             argumentText(b.argument));
    }
    record("calls", fmt::format("{}: {}", list.label.empty() ? "(code)" : list.label, calls));
}

// Trace lines are built only when tracing: without it a frame of events formats nothing.
void Transcript::buttonClicked(const SceneObject& button, bool accepted) {
    if (!options_.trace) return;
    traceLine("click", accepted ? button.path()
                                : button.path() + " (ignored: inactive, destroyed or not interactable)");
}

void Transcript::delayedCall(const SceneScript& script, std::string_view operation, double due, bool ran) {
    if (!options_.trace) return;
    const std::string who = fmt::format("{} {}.{}", script.object().path(), script.type().name, operation);
    traceLine("delay", ran ? who + " runs" : fmt::format("{} due at t={:.3f}", who, due));
}

void Transcript::trace(const SceneScript& script, std::string_view text) {
    if (!options_.trace) return;
    traceLine("trace", fmt::format("{} {}: {}", script.object().path(), script.type().name, text));
}

// onEvent hears each kind but "typing" whether or not the run is traced, while lines are written
// for --trace=lines alone. The end calls write() and not record(), which would tell onEvent a
// second time.
void Transcript::story(const SceneScript&, std::string_view kind, std::string_view text,
                       const SceneObject* about) {
    if (options_.onEvent && kind != "typing") options_.onEvent(kind, text);
    if (!options_.trace || !options_.lines) return;
    if (kind == "typing") {
        // An object is listed once at most, so the single erase on "say" is enough to let its
        // later text changes show again. The pointers are compared, never followed.
        if (std::find(typing_.begin(), typing_.end(), about) == typing_.end()) typing_.push_back(about);
        return;
    }
    if (kind == "say")
        if (auto it = std::find(typing_.begin(), typing_.end(), about); it != typing_.end())
            typing_.erase(it);
    write(kind, text);
}

} // namespace casework
