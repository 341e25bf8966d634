#pragma once
// Test fixtures: a script that records its lifecycle calls, and a log sink that keeps the lines.

#include "casework/engine/core/Log.h"
#include "casework/engine/core/SceneScript.h"
#include "casework/engine/core/TypeDecl.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace casework::test {

/// Shared journal of what happened, in order ("A.onCreate", "B.onFixedStep", ...).
std::vector<std::string>& journal();

/// Records every lifecycle call as "<object name>.<call>" in journal(). Hooks let a test act inside a call.
class Recorder : public SceneScript {
    CASEWORK_TYPE(Recorder, SceneScript)

public:
    std::function<void(Recorder&)> onCreateHook, onEnableHook, onStartHook, onFrameHook, onFixedHook,
        onDisableHook;
    int value = 0;           ///< an authored field for copy and loader tests
    Ref<SceneObject> target; ///< an authored reference for copy tests
    void Poke() { journal().push_back(object().name() + ".Poke"); }
    void PokeWith(int v) { journal().push_back(object().name() + ".PokeWith " + std::to_string(v)); }
    static void describe(TypeBuilder<Recorder>& t);

protected:
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onStart() override;
    void onFrame() override;
    void onFixedStep() override;
    void onDestroy() override;
};

/// A script with no frame or fixed-step work (to check that such scripts cost nothing there).
class Quiet : public SceneScript {
    CASEWORK_TYPE(Quiet, SceneScript)

public:
    static void describe(TypeBuilder<Quiet>& t);
};

/// Collects log lines as "info: text" / "error: text".
class LogCapture {
public:
    explicit LogCapture(Log& log);
    ~LogCapture();
    std::vector<std::string> lines;

private:
    Log& log_;
    std::weak_ptr<const void> logAlive_;
    int id_;
};

} // namespace casework::test
