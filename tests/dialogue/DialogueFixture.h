#pragma once
// A small dialogue scene built in code: a voice player, one DialogManager, speakers with their speech
// boxes, an answer panel, button templates, and probes that record when callback lists fire.

#include "casework/dialogue/AnswerButton.h"
#include "casework/dialogue/DialogManager.h"
#include "casework/engine/core/Asset.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/World.h"
#include "casework/engine/media/AudioPlayer.h"
#include "casework/engine/ui/UiButton.h"
#include "casework/engine/ui/UiText.h"
#include "casework/scenario/AudioManager.h"
#include "support/Recorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <string>
#include <vector>

namespace casework::test {

/// The order in which probes fired ("StarSay", "EndSay", ...).
std::vector<std::string>& fired();

/// A script whose operation Fire notes its object's name in fired().
class DialogProbe : public SceneScript {
    CASEWORK_TYPE(DialogProbe, SceneScript)

public:
    std::function<void()> hook;
    void Fire();
    static void describe(TypeBuilder<DialogProbe>& t);
};

/// A callback list with one binding of `operation` on `target` (with an optional argument).
CallbackList callTo(Component& target, std::string_view operation, OpArg argument = {});

class DialogueTest : public ::testing::Test {
protected:
    static constexpr float kStep = 0.25f; // one fixed step per frame, exact in binary

    void SetUp() override { rebuild(); }
    void TearDown() override { logs.reset(); } // the capture detaches from the world's log before it goes
    /// A fresh world with the scene (table cases call it so that no case sees another's scripts).
    void rebuild();

    /// A probe on its own object named `name`, bound into a callback list.
    CallbackList probe(const std::string& name);
    /// A speaker with its own speech box "<id>Box" and text widget; OnStarSay / OnEndSay fire
    /// "<id>.StarSay" / "<id>.EndSay".
    DialogManager::Executor& addExecutor(const std::string& id);
    static DialogManager::Speech speech(std::u16string text, float startDelay = -1.0f, float speed = 0.0f,
                                        float endDelay = 0.0f, bool audioLink = true);
    DialogManager::Dialog& addDialog(const std::string& id, const std::string& executorId,
                                     std::vector<DialogManager::Speech> speeches);
    /// A button template whose AnswerButton has a label and, if asked, a counter.
    AnswerButton& buttonTemplate(bool withCounter);
    const AudioClip* clip(const std::string& name, float length);

    /// Runs `n` frames of one fixed step each.
    void frames(int n);
    /// Runs frames until `done` holds (at most `limit`); returns how many ran, or -1.
    int framesUntil(const std::function<bool()>& done, int limit = 100);
    std::vector<std::string> buttonLabels() const;
    UiButton& button(std::size_t index) const;
    UiText& textOf(const std::string& executorId) const;

    std::unique_ptr<LogCapture> logs;
    std::unique_ptr<World> world;
    AudioPlayer* voice = nullptr;
    SceneObject* panel = nullptr;
    DialogManager* dialogs = nullptr;
    SceneObject* dialogObject = nullptr;
};

} // namespace casework::test
