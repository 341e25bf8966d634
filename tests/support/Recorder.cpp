/*
 * Turns lifecycle calls and log output into plain strings that a test can check in order. The
 * lifecycle overrides go through note(), which appends its line before it runs the hook, so
 * whatever a hook journals follows the call that ran it. The journal is one static list that
 * nothing here clears, so entries stay until a caller empties it. LogCapture keeps its own lines
 * through a sink that holds its address.
 */
#include "support/Recorder.h"

#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/TypeBuilder.h"

namespace casework::test {

std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

CASEWORK_REGISTER(Recorder)
CASEWORK_REGISTER(Quiet)

void Recorder::describe(TypeBuilder<Recorder>& t) {
    t.authored("value", &Recorder::value).authored("target", &Recorder::target);
    t.operation("Poke", &Recorder::Poke).operation("PokeWith", &Recorder::PokeWith);
}
void Quiet::describe(TypeBuilder<Quiet>&) {}

namespace {
void note(Recorder& r, const char* what, const std::function<void(Recorder&)>& hook) {
    journal().push_back(r.object().name() + "." + what);
    if (hook) hook(r);
}
} // namespace

void Recorder::onCreate() {
    note(*this, "onCreate", onCreateHook);
}
void Recorder::onEnable() {
    note(*this, "onEnable", onEnableHook);
}
void Recorder::onDisable() {
    note(*this, "onDisable", onDisableHook);
}
void Recorder::onStart() {
    note(*this, "onStart", onStartHook);
}
void Recorder::onFrame() {
    note(*this, "onFrame", onFrameHook);
}
void Recorder::onFixedStep() {
    note(*this, "onFixedStep", onFixedHook);
}
void Recorder::onDestroy() {
    // No hook exists for this call; the null argument becomes an empty function, which note()
    // skips.
    note(*this, "onDestroy", nullptr);
}

LogCapture::LogCapture(Log& log) : log_(log), logAlive_(log.lifetime()) {
    id_ = log_.addSink([this](LogLevel level, std::string_view text) {
        lines.push_back(std::string(toString(level)) + ": " + std::string(text));
    });
}
LogCapture::~LogCapture() {
    if (!logAlive_.expired()) log_.removeSink(id_); // a fixture may destroy the world first
}

} // namespace casework::test
