#pragma once
// Measures, in a world that plays, how long each speech of its DialogManagers stays on screen: from the
// frame its manager starts typing it to the frame the next speech starts typing, the speaker's box is
// hidden, or the manager leaves the dialogue. What timesOnScreen (dialogue/SpeechTiming.h) must equal.

#include "casework/dialogue/DialogManager.h"
#include "casework/engine/core/World.h"

#include <optional>
#include <string>
#include <vector>

namespace casework::test {

class ScreenWatch {
public:
    struct Shown {
        std::string dialog;
        std::size_t speech = 0;
        double seconds = 0;
        /// It left before its dialogue was done with it (not typed out, or its end delay still running):
        /// something else started a dialogue, or hid its box, in the middle of it.
        bool cut = false;
    };

    /// Looks at the world after one of its frames.
    void after(const World& world);
    /// The speeches that have left the screen so far, in the order they left. Those still shown, or gone
    /// with their scene, are not in it.
    const std::vector<Shown>& shown() const { return shown_; }

private:
    struct Watched {
        const DialogManager* manager;
        const DialogManager::Dialog* dialog = nullptr; ///< the speech typed last frame (null: none)
        int speech = -1;
        std::optional<double> since; ///< set while that speech is on screen
        const SceneObject* box = nullptr;
        const UiText* text = nullptr;
    };
    std::vector<Watched> watched_;
    std::vector<Shown> shown_;
};

} // namespace casework::test
