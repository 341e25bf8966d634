#pragma once
// DialogManager: plays the scene's dialogues and offers their answers. A scenario step (Event) whose step
// ends when a dialogue marked LastDiologue finishes or is answered.
//
// Two clocks meet here through the executor's text widget W:
// - the dialogue step (every fixed step, game time) decides when a speech starts typing and when the
//   dialogue moves on: a speech starts at the first step that finds RemainingStartDelay strictly below
//   zero (a delay of d >= 0 with steps of t starts it at step floor(d / t) + 2, a negative one at the
//   first); RemainingEndDelay counts down only in steps in which the voice player is silent, from the step
//   in which typing starts; the dialogue moves on once W shows exactly the speech and the end delay is over;
// - the typing task (a FrameTask, real time) reveals one 16-bit text unit per wait of Speed / length
//   seconds and never more than one per frame. Meanwhile W shows the typed part, then the rest inside
//   "<color=#ffffff00>" ... "</color>" so that lines keep their wrapping; only after the wait that follows
//   the last unit does W show the bare speech. A running task is never stopped by the manager: a new
//   StartDialog lets an old task keep writing its widget to its end.
//
// After the last speech of a dialogue with answers, each fixed step runs the answer-panel step: buttons are
// copied from the answers' templates under an empty AnswerPanel; while buttons wait, the info line
// "Replies are not generated due to the fact that in the answer board already has answers" is written
// each step; a missing panel writes the error line "Answer panel not listed" each step.
//
// A pressed answer (OnAnswer) hides the speech box, adds its affection through
// StatisticsEventSystem::AddLoveScale, destroys the buttons, invokes OnPressing, ends the step for a
// LastDiologue dialogue, then starts every dialogue whose id is IDNextDialog, or, for one with a gate
// Event, goes idle and starts it when the gate raises OnEndEvent. A next id naming no dialogue leaves the
// dialogue current, so its buttons are offered again once the old ones are gone.
// - A gate starts its dialogue once: its handler unsubscribes itself when it fires, and a gate already
//   waiting to start the same dialogue is not subscribed twice.
// - An answer of type AnswerWithAdvertising asks AdsManager::instance for a rewarded video and is applied
//   at the next OnEndRevord, to whatever dialogue is current then (ignored when none is). Pressing it
//   again while it waits asks for the video again but does not add a second application.
//
// Authored data is never rejected: an empty Speechs, a missing reference that must be set, an absent ad
// front are logged as errors and the manager goes on (or stays idle).

#include "casework/engine/core/Asset.h"
#include "casework/engine/core/CallbackList.h"
#include "casework/engine/core/WorldObserver.h"
#include "casework/engine/ui/UiText.h"
#include "casework/scenario/Event.h"
#include "casework/scenario/RequiredReference.h"

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

namespace casework {

class AdsManager;
class AnswerButton;
class AudioManager;

class DialogManager : public Event {
    CASEWORK_TYPE(DialogManager, Event)

public:
    /// A speaker: a speech box and the text widget the speeches are typed into.
    struct Executor {
        std::string id;                  ///< matched against Dialog::ExecutorId
        Ref<SceneObject> BlackboardText; ///< shown while the executor speaks. Must be set.
        Ref<UiText> Text;                ///< receives the typed speech. Must be set.
        CallbackList OnStarSay;          ///< invoked when one of its speeches starts typing
        CallbackList OnEndSay;           ///< invoked when it stops speaking (see Speech::AudioLink)
        static void describe(RecordBuilder<Executor>& r);
    };

    struct Speech {
        const casework::AudioClip* AudioClip = nullptr; ///< voice played when typing starts; may be empty
        float StartDelay = 0.0f;                        ///< seconds before the speech starts typing
        float Speed = 0.0f;    ///< total typing time in seconds (each unit waits Speed / length)
        std::u16string Text;   ///< the speech; lengths count 16-bit units
        float EndDelay = 0.0f; ///< silent seconds after typing started before the dialogue moves on
        /// True: OnEndSay is invoked at every fixed step of this speech in which the voice player is
        /// silent. False: once, when the typing is complete.
        bool AudioLink = true;
        /// Names the line in translation tables; given once by `casework strings ids`, then never changed.
        /// Empty: not translatable yet. Not read while playing.
        std::string LineId;
        /// Longest translation, in 16-bit units without markup tags, that `casework check --locale`
        /// accepts; 0: no limit. Not read while playing.
        int MaxLength = 0;
        /// A direction for the voice actor ("whispers, scared"), printed in voice scripts (`casework strings
        /// voice`). Empty: none. Not read while playing.
        std::string Note;
        static void describe(RecordBuilder<Speech>& r);
    };

    struct Answer {
        enum class TypeAnswer { Answer = 0, AnswerWithAdvertising = 1 };
        TypeAnswer Type = TypeAnswer::Answer; ///< any value but AnswerWithAdvertising applies on press
        int AddingScaleLove = 0;              ///< affection added (may be negative or 0); shown on the button
        std::string Text;                     ///< the button's label
        Ref<AnswerButton> Prefab;             ///< the button template copied for this answer
        CallbackList OnPressing;              ///< invoked when the answer is applied
        std::string IDNextDialog;             ///< the dialogue that follows
        std::string LineId;                   ///< as Speech::LineId
        int MaxLength = 0;                    ///< as Speech::MaxLength
        static void describe(RecordBuilder<Answer>& r);
    };

    struct Dialog {
        std::string id;
        std::string ExecutorId;
        Ref<casework::Event> Event;   ///< optional gate: an answer leading here waits for this step's end
        std::vector<Speech> Speechs;  ///< must not be empty
        CallbackList OnEndDialog;     ///< invoked when the dialogue finishes without answers
        Ref<SceneObject> AnswerPanel; ///< parent of the answer buttons
        std::vector<Answer> Answers;  ///< offered after the last speech; may be empty
        bool LastDiologue = false;    ///< its end, or any of its answers, ends the manager's step
        bool HideВialogue = true;     ///< hide the speech box while the answers are offered
        static void describe(RecordBuilder<Dialog>& r);
    };

    // Authored ------------------------------------------------------------------------------------------
    Ref<casework::AudioManager> AudioManager; ///< plays the voices; its player is polled. Must be set.
    std::vector<Executor> Executors;
    std::vector<Dialog> Dialogs;

    // Runtime state ---------------------------------------------------------------------------------------
    const Dialog* CurrentlyDialog = nullptr;     ///< the dialogue being played; none while idle
    const Speech* CurrentlySpeech = nullptr;     ///< first speech of the current dialogue
    const Executor* CurrentlyExecutor = nullptr; ///< executor of the current dialogue
    int IndexSpeech = 0;
    float RemainingStartDelay = 0.0f;
    float RemainingEndDelay = 0.0f;
    bool TextIsPrinted = false;

    /// Resets, then plays the dialogue whose id is `Index` (with repeated ids the last matching dialogue
    /// and, within it, the last matching executor win). An unknown dialogue or executor leaves the manager
    /// idle without a log line; a dialogue without speeches logs an index-out-of-range error and stays idle.
    void StartDialog(std::string Index);

    static void describe(TypeBuilder<DialogManager>& t);

protected:
    void onFixedStep() override;
    void dropReferences() override;

private:
    struct GateWait {
        Ref<casework::Event> gate;
        std::string next;
    };
    struct AdWait {
        Ref<AdsManager> front;
        const Answer* answer;
    };

    void EndDialog();
    void Reset();
    FrameTask TextCounter(const Speech& speech, Ref<UiText> widget);
    void finishWithoutAnswers();
    void offerAnswers();
    void makeButton(const Answer& answer);
    void press(const Answer& answer);
    void OnAnswer(const Answer& answer);
    void waitForGate(const Ref<casework::Event>& gate, const std::string& next);
    void OnGate(GateWait* wait);
    void OnAdvertisingEnd(const Answer* answer);
    bool voicePlaying() const;
    // Tells the world's observer, if any, a moment of the story (see WorldObserver::story); `text` is
    // called for the text only when the observer hears it, so that frames build no text for nobody.
    template <class Text>
    void story(std::string_view kind, Text&& text, const SceneObject* about = nullptr) const {
        if (WorldObserver* observer = storyListener()) observer->story(*this, kind, text(), about);
    }
    WorldObserver* storyListener() const;
    std::string executorField(std::string_view field) const;

    RequiredReference audioRequired_;
    std::uint64_t resets_ = 0;      ///< counts Reset calls, so a step notices when a callback restarted it
    std::list<GateWait> gateWaits_; ///< a list: handlers carry pointers to its entries
    std::vector<AdWait> adWaits_;
};

} // namespace casework
