#include "tool/Transcript.h"

#include "casework/engine/core/CallbackList.h"
#include "casework/engine/core/Component.h"
#include "casework/engine/core/FieldCodec.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/SceneScript.h"
#include "casework/engine/core/World.h"
#include "casework/engine/store/PrefsStore.h"
#include "casework/engine/ui/UiText.h"

#include <fmt/format.h>

namespace casework {
namespace {

std::string jsonQuoted(std::string_view text) {
    return Json(std::string(text)).dump();
}

std::string argumentText(const OpArg& arg) {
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

Transcript::Transcript(World& world, Options options) : world_(world), options_(options) {
    logSink_ = world_.log().addSink(
        [this](LogLevel level, std::string_view text) { record(toString(level), text); });
    world_.setObserver(this);
    world_.setService<TranscriptSink>(this);
}

Transcript::~Transcript() {
    detach();
}

void Transcript::detach() {
    if (!attached_) return;
    attached_ = false;
    world_.log().removeSink(logSink_);
    if (watched_) watched_->setWriteObserver({});
    if (world_.observer() == this) world_.setObserver(nullptr);
    if (world_.service<TranscriptSink>() == this) world_.setService<TranscriptSink>(nullptr);
}

void Transcript::watchPrefs(PrefsStore& store) {
    watched_ = &store;
    store.setWriteObserver([this](std::string_view key, const PrefsValue& value) {
        const std::string shown = std::holds_alternative<int>(value)
                                      ? std::to_string(std::get<int>(value))
                                      : jsonQuoted(std::get<std::string>(value));
        record("prefs", fmt::format("{} = {}", key, shown));
    });
}

void Transcript::setInputPhase(bool on, double frameTime) {
    inputPhase_ = on;
    frameTime_ = frameTime;
}

Transcript::Stamp Transcript::stamp() const {
    if (!inputPhase_) return {world_.frameCount(), world_.time(), world_.realTime()};
    // Input applied before a frame belongs to that frame, whose clocks it shows.
    return {world_.frameCount() + 1, world_.time() + frameTime_ * world_.timeScale(),
            world_.realTime() + frameTime_};
}

void Transcript::record(std::string_view kind, std::string_view text) {
    const Stamp s = stamp();
    std::string line;
    if (options_.format == Format::Jsonl) {
        line = fmt::format("{{\"frame\":{},\"time\":{:.3f},\"real\":{:.3f},\"kind\":{},\"text\":{}}}",
                           s.frame, s.time, s.real, jsonQuoted(kind), jsonQuoted(text));
    } else {
        line = fmt::format("[f{} t={:.3f} r={:.3f}] {}: {}", s.frame, s.time, s.real, kind, text);
    }
    if (options_.out) {
        const bool red = options_.colour && kind == "error";
        std::fprintf(options_.out, "%s%s%s\n", red ? "\x1b[31m" : "", line.c_str(), red ? "\x1b[0m" : "");
    }
    lines_.push_back(std::move(line));
}

void Transcript::recordJson(std::string_view kind, const Json& data) {
    if (options_.format == Format::Text) return record(kind, data.dump());
    const Stamp s = stamp();
    std::string line = fmt::format("{{\"frame\":{},\"time\":{:.3f},\"real\":{:.3f},\"kind\":{},\"data\":{}}}",
                                   s.frame, s.time, s.real, jsonQuoted(kind), data.dump());
    if (options_.out) std::fprintf(options_.out, "%s\n", line.c_str());
    lines_.push_back(std::move(line));
}

void Transcript::analytics(std::string_view name, std::string_view paramsJson) {
    record("analytics", fmt::format("{} {}", name, paramsJson));
    if (!options_.analytics) return;
    const Stamp s = stamp();
    std::fprintf(options_.analytics, "{\"frame\":%llu,\"time\":%.3f,\"event\":%s,\"params\":%.*s}\n",
                 static_cast<unsigned long long>(s.frame), s.time, jsonQuoted(name).c_str(),
                 static_cast<int>(paramsJson.size()), paramsJson.data());
    std::fflush(options_.analytics);
}

void Transcript::traceLine(std::string_view kind, std::string_view text) {
    if (options_.trace) record(kind, text);
}

void Transcript::sceneLoaded(std::string_view name, int index) {
    ++sceneLoads_;
    record("scene", fmt::format("{} (index {})", name, index));
}

void Transcript::textChanged(const UiText& text) {
    traceLine("text", fmt::format("{} = {}", text.object().path(), jsonQuoted(text.textUtf8())));
}

void Transcript::callbacksInvoked(const CallbackList& list) {
    if (!options_.trace) return;
    std::string calls;
    for (const CallbackBinding& b : list.bindings) {
        const RefBase& target = b.component.isSet() ? static_cast<const RefBase&>(b.component) : b.object;
        std::string where = target.isSet() ? target.owner()->path() : "(none)";
        if (target.isSet() && !target.present()) where += " (destroyed)";
        calls += fmt::format("{}{} {}({})", calls.empty() ? "" : ", ", where, b.callName,
                             argumentText(b.argument));
    }
    record("calls", fmt::format("{}: {}", list.label.empty() ? "(code)" : list.label, calls));
}

void Transcript::buttonClicked(const SceneObject& button, bool accepted) {
    traceLine("click", accepted ? button.path()
                                : button.path() + " (ignored: inactive, destroyed or not interactable)");
}

void Transcript::delayedCall(const SceneScript& script, std::string_view operation, double due, bool ran) {
    const std::string who = fmt::format("{} {}.{}", script.object().path(), script.type().name, operation);
    traceLine("delay", ran ? who + " runs" : fmt::format("{} due at t={:.3f}", who, due));
}

void Transcript::trace(const SceneScript& script, std::string_view text) {
    traceLine("trace", fmt::format("{} {}: {}", script.object().path(), script.type().name, text));
}

} // namespace casework
