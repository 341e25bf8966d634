/*
 * Runs a dialogue as a small state machine advanced by onFixedStep, with the typing itself done by
 * a TextCounter task that shares only the executor's text widget with it. StartDialog picks the
 * records, onFixedStep steps through the speeches, and after the last one either
 * finishWithoutAnswers or offerAnswers takes over; a pressed button leads through press to
 * OnAnswer, which starts the next dialogue at once or through a gate. The current pointers aim
 * into Dialogs and Executors, so those vectors must not be resized while a dialogue plays. The
 * rest describes the fields to the engine and names the dialogue's texts and places for
 * translation and coverage.
 */
#include "casework/dialogue/DialogManager.h"

#include "casework/dialogue/AnswerButton.h"
#include "casework/dialogue/SpeechTiming.h"
#include "casework/engine/core/ContentFault.h"
#include "casework/engine/core/JsonField.h"
#include "casework/engine/core/JsonText.h"
#include "casework/engine/core/Log.h"
#include "casework/engine/core/TypeBuilder.h"
#include "casework/engine/core/World.h"
#include "casework/engine/core/WorldObserver.h"
#include "casework/engine/math/Utf.h"
#include "casework/engine/media/AudioPlayer.h"
#include "casework/engine/ui/UiButton.h"
#include "casework/progress/StatisticsEventSystem.h"
#include "casework/scenario/AudioManager.h"
#include "casework/services/AdsManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace casework {

// The inspector shows the current records by what identifies them: dialogues and executors by id, the
// speech by its text. They are runtime state only, never read from files.
template <class R>
struct RecordPointerCodec {
    // Reports an error and leaves the pointer as it was, so a file cannot aim it at a record.
    static void read(const Json&, const R*&, ReadContext& cx) {
        cx.error("runtime state is not read from files");
    }
    // Null stands for an idle manager, which is why the type is a string or null.
    static Json schema(SchemaContext&) { return {{"type", Json::array({"string", "null"})}}; }
};
// These specialisations have to be seen before DialogManager::describe passes the pointers to
// runtime(), since a template cannot be specialised after it has been instantiated for the same
// type.
template <>
struct Codec<const DialogManager::Dialog*> : RecordPointerCodec<DialogManager::Dialog> {
    static Json write(const DialogManager::Dialog* const& v, WriteContext&) {
        return v ? Json(v->id) : Json();
    }
};
template <>
struct Codec<const DialogManager::Executor*> : RecordPointerCodec<DialogManager::Executor> {
    static Json write(const DialogManager::Executor* const& v, WriteContext&) {
        return v ? Json(v->id) : Json();
    }
};
template <>
struct Codec<const DialogManager::Speech*> : RecordPointerCodec<DialogManager::Speech> {
    static Json write(const DialogManager::Speech* const& v, WriteContext& cx) {
        return v ? Codec<std::u16string>::write(v->Text, cx) : Json();
    }
};

} // namespace casework

CASEWORK_ENUM(casework::DialogManager::Answer::TypeAnswer,
              {"Answer", casework::DialogManager::Answer::TypeAnswer::Answer},
              {"AnswerWithAdvertising", casework::DialogManager::Answer::TypeAnswer::AnswerWithAdvertising})

namespace casework {

CASEWORK_REGISTER(DialogManager)

namespace {
// The pair adds 17 + 8 = 25 units to the widget's text while a speech is being typed.
// TextCounter's in-place update relies on the opening tag keeping one fixed length.
constexpr std::u16string_view kHiddenOpen = u"<color=#ffffff00>";
constexpr std::u16string_view kHiddenClose = u"</color>";

// The fields that translation and coverage name, as the description declares them.
constexpr const char* kDialogs = "Dialogs";
// These names are used twice: the records declare their fields with them, and the story functions
// look the same keys up in a dialogue's JSON. Sharing the constants keeps the two uses from
// drifting apart.
constexpr const char* kSpeechs = "Speechs";
constexpr const char* kAnswers = "Answers";
constexpr const char* kText = "Text";
constexpr const char* kLineId = "LineId";
constexpr const char* kMaxLength = "MaxLength";
constexpr const char* kLove = "AddingScaleLove";
constexpr const char* kNext = "IDNextDialog";
constexpr const char* kId = "id";
constexpr const char* kExecutorId = "ExecutorId";

// Declared ahead because DialogManager::describe calls it, while its definition needs the helpers
// further down. Both unnamed namespace blocks are the same namespace within this source file, so
// the declaration and the definition match.
void describeStory(TypeBuilder<DialogManager>& t);
} // namespace

void DialogManager::Executor::describe(RecordBuilder<Executor>& r) {
    r.named("DialogManager.Executor");
    r.authored("id", &Executor::id, "the speaker's id, matched against a dialogue's ExecutorId")
        .authored("BlackboardText", &Executor::BlackboardText,
                  "the speech box, shown while this speaker talks");
    r.authored("Text", &Executor::Text, "the text widget the speeches are typed into")
        .authored("OnStarSay", &Executor::OnStarSay,
                  "called when one of this speaker's speeches starts typing");
    r.authored("OnEndSay", &Executor::OnEndSay, "called when the speaker stops talking (see AudioLink)");
}

void DialogManager::Speech::describe(RecordBuilder<Speech>& r) {
    r.named("DialogManager.Speech");
    r.authored("AudioClip", &Speech::AudioClip, "voice clip played as the typing starts; none: silent")
        .authored("StartDelay", &Speech::StartDelay, "seconds before the speech starts typing");
    r.authored("Speed", &Speech::Speed,
               "seconds the whole speech takes to type, spread evenly over its letters")
        .authored(kText, &Speech::Text, "the speech; lengths count 16-bit units");
    r.authored("EndDelay", &Speech::EndDelay,
               "least silent seconds after typing starts before the dialogue moves on")
        .authored("AudioLink", &Speech::AudioLink,
                  "true: OnEndSay follows the voice clip (whenever it is silent); false: once, when typed");
    r.authored(
         kLineId, &Speech::LineId,
         "the line's name in translation tables (set by casework strings ids); empty: not translatable yet")
        .authored(kMaxLength, &Speech::MaxLength,
                  "longest translation accepted, in 16-bit units without tags; 0: no limit");
    r.authored("Note", &Speech::Note,
               "a direction for the voice actor, printed in voice scripts; empty: none");
}

void DialogManager::Answer::describe(RecordBuilder<Answer>& r) {
    r.named("DialogManager.Answer");
    r.authored("Type", &Answer::Type, "how the answer applies: on press, or after a rewarded ad")
        .authored(kLove, &Answer::AddingScaleLove,
                  "affection points added when applied (may be 0 or negative); shown on the button");
    r.authored(kText, &Answer::Text, "the button's label")
        .authored("Prefab", &Answer::Prefab, "the answer button template copied for this answer");
    r.authored("OnPressing", &Answer::OnPressing, "called when the answer is applied")
        .authored(kNext, &Answer::IDNextDialog, "id of the dialogue that follows the answer");
    r.authored(
         kLineId, &Answer::LineId,
         "the label's name in translation tables (set by casework strings ids); empty: not translatable yet")
        .authored(kMaxLength, &Answer::MaxLength,
                  "longest translated label accepted, in 16-bit units without tags; 0: no limit");
}

void DialogManager::Dialog::describe(RecordBuilder<Dialog>& r) {
    r.named("DialogManager.Dialog");
    r.authored(kId, &Dialog::id, "the dialogue's id, used by StartDialog and by answers")
        .authored(kExecutorId, &Dialog::ExecutorId, "id of the speaker who says it")
        .authored("Event", &Dialog::Event,
                  "optional gate: reached through an answer, the dialogue waits for this step to end");
    r.authored(kSpeechs, &Dialog::Speechs, "the speeches, in order (at least one)")
        .authored("OnEndDialog", &Dialog::OnEndDialog, "called when the dialogue ends without answers");
    r.authored("AnswerPanel", &Dialog::AnswerPanel, "the object the answer buttons are made under")
        .authored(kAnswers, &Dialog::Answers, "answers offered after the last speech; may be empty");
    r.authored("LastDiologue", &Dialog::LastDiologue,
               "true: its end (or any of its answers) ends the manager's scenario step")
        .authored("HideВialogue", &Dialog::HideВialogue,
                  "true: the speech box is hidden while answers are offered");
}

void DialogManager::describe(TypeBuilder<DialogManager>& t) {
    t.summary("Plays dialogues of typed speeches with voices, then offers their answers as buttons.");
    t.authored("AudioManager", &DialogManager::AudioManager,
               "plays the voice clips; its player is polled for silence")
        .authored("Executors", &DialogManager::Executors, "the speakers");
    t.authored(kDialogs, &DialogManager::Dialogs, "the dialogues");
    // Registered as runtime rather than authored: the three pointers go through the codecs above,
    // which write an id or a text and refuse to read.
    t.runtime("CurrentlyDialog", &DialogManager::CurrentlyDialog);
    t.runtime("CurrentlySpeech", &DialogManager::CurrentlySpeech);
    t.runtime("CurrentlyExecutor", &DialogManager::CurrentlyExecutor);
    t.runtime("IndexSpeech", &DialogManager::IndexSpeech);
    t.runtime("RemainingStartDelay", &DialogManager::RemainingStartDelay);
    t.runtime("RemainingEndDelay", &DialogManager::RemainingEndDelay);
    t.runtime("TextIsPrinted", &DialogManager::TextIsPrinted);
    t.operation("StartDialog", &DialogManager::StartDialog);
    describeStory(t);
}

// Finds the index by pointer subtraction, so CurrentlyExecutor must be set and point into
// Executors. With the second executor current, "Text" gives "Executors[1].Text".
std::string DialogManager::executorField(std::string_view field) const {
    const auto index = CurrentlyExecutor - Executors.data();
    return "Executors[" + std::to_string(index) + "]." + std::string(field);
}

// Dialogue runner ----------------------------------------------------------------------------------------

WorldObserver* DialogManager::storyListener() const {
    // An observer that does not listen to the story counts as none, which lets story() skip
    // building its text with a single null test.
    WorldObserver* observer = world().observer();
    return observer && observer->hearsStory() ? observer : nullptr;
}

namespace {
// "Dialogs[d].Speechs[k]" for a record of one of the dialogues' lists; empty for a record of none.
template <class Record>
std::string placeOf(const std::vector<DialogManager::Dialog>& dialogs, const Record& record,
                    std::vector<Record> DialogManager::Dialog::*list, std::string_view name) {
    // std::less orders pointers even when they belong to different arrays, where a plain < gives
    // no dependable result. The search needs that, because it compares the record's address with
    // the bounds of each dialogue's list.
    const std::less<const Record*> before;
    for (std::size_t d = 0; d < dialogs.size(); ++d) {
        const std::vector<Record>& records = dialogs[d].*list;
        if (records.empty() || before(&record, records.data()) ||
            !before(&record, records.data() + records.size()))
            continue;
        // The list found to contain the record is contiguous, so the subtraction is its index: the
        // first answer of the second dialogue gives "Dialogs[1].Answers[0]".
        return fmt::format("{}[{}].{}[{}]", kDialogs, d, name, &record - records.data());
    }
    return {};
}

std::string jsonQuoted(std::string_view text) {
    return jsonText(Json(std::string(text)));
}
// Zero gets a plus as well: 5 gives "+5", 0 gives "+0", and -3 keeps the sign that to_string
// writes.
std::string signedLove(int love) {
    return (love >= 0 ? "+" : "") + std::to_string(love);
}

// A speech as a writer recognises it: its first words.
std::string opening(const std::u16string& text) {
    // The limit counts 16-bit units. A text of exactly 32 is shown whole; one of 33 is cut to 32
    // and gets "...", added before quoting so that it ends up inside the quotes.
    constexpr std::size_t kShown = 32;
    std::string out = utf16ToUtf8(std::u16string_view(text).substr(0, kShown));
    return jsonQuoted(text.size() > kShown ? out + "..." : out);
}

// How an answer is applied, as coverage reports tell it: after an ad, into a gated dialogue, or plain.
const char* answerKind(const DialogManager& m, const DialogManager::Answer& a) {
    // Tested first, so an advertised answer that leads into a gated dialogue is reported as "ad",
    // not "gated".
    if (a.Type == DialogManager::Answer::TypeAnswer::AnswerWithAdvertising) return "ad";
    for (const auto& d : m.Dialogs)
        if (d.id == a.IDNextDialog && d.Event) return "gated";
    return "plain";
}

// The places listed here have the same form as those StartDialog and placeOf pass to reached(),
// for example "Dialogs[0].Speechs[2]". Change the format in all of them together, or what was
// reached no longer matches what is reachable.
void listReachable(const DialogManager& m, std::vector<ReachableItem>& out) {
    for (std::size_t d = 0; d < m.Dialogs.size(); ++d) {
        const DialogManager::Dialog& dialog = m.Dialogs[d];
        const std::string at = fmt::format("{}[{}]", kDialogs, d);
        out.push_back({at, StoryItemKind::Dialogue, "dialogue " + jsonQuoted(dialog.id)});
        for (std::size_t k = 0; k < dialog.Speechs.size(); ++k)
            out.push_back({fmt::format("{}.{}[{}]", at, kSpeechs, k), StoryItemKind::Speech,
                           fmt::format("speech {} of {}: {}", k, jsonQuoted(dialog.id),
                                       opening(dialog.Speechs[k].Text))});
        for (std::size_t k = 0; k < dialog.Answers.size(); ++k)
            out.push_back({fmt::format("{}.{}[{}]", at, kAnswers, k), StoryItemKind::Answer,
                           fmt::format("answer {} of {} ({})", jsonQuoted(dialog.Answers[k].Text),
                                       jsonQuoted(dialog.id), answerKind(m, dialog.Answers[k]))});
    }
}

// "l1-ask: answer 2 of 3 (-3) -> l1-angry": where a translator reads an answer.
std::string answerContext(const Json& dialog, const Json& answer, std::size_t k, std::size_t n) {
    // k counts from 0 and is shown from 1. An affection of 0 and an empty next id are both left
    // out of the line.
    std::string out = fmt::format("{}: answer {} of {}", stringOf(dialog, kId), k + 1, n);
    if (const int love = intOf(answer, kLove); love != 0) out += " (" + signedLove(love) + ")";
    if (const std::string next = stringOf(answer, kNext); !next.empty()) out += " -> " + next;
    return out;
}

void describeStory(TypeBuilder<DialogManager>& t) {
    // The callbacks receive JSON, not the C++ records, so they read fields by key and work without
    // a running manager.
    TextList speeches{kSpeechs, "speech", "", kText, kLineId, kMaxLength, {}, {}};
    speeches.speaker = [](const Json& dialog) { return stringOf(dialog, kExecutorId); };
    speeches.context = [](const Json& dialog, const Json&, std::size_t k, std::size_t n) {
        return fmt::format("{}: speech {} of {}", stringOf(dialog, kId), k + 1, n);
    };
    TextList answers{kAnswers, "answer", "a", kText, kLineId, kMaxLength, {}, {}};
    // Answers are the player's own words, so they get a fixed speaker instead of the dialogue's
    // ExecutorId.
    answers.speaker = [](const Json&) { return std::string("(player)"); };
    answers.context = answerContext;
    t.texts({kDialogs, kId, {std::move(speeches), std::move(answers)}});
    t.reachable(listReachable);
    t.voiced(listVoicedLines);
}
} // namespace

void DialogManager::Reset() {
    // Told before the pointers are cleared, because the text needs the id of the dialogue that
    // ends. A Reset while idle tells nothing.
    if (CurrentlyDialog) story("dialogue", [&] { return jsonQuoted(CurrentlyDialog->id) + " ended"; });
    CurrentlySpeech = nullptr;
    CurrentlyExecutor = nullptr;
    CurrentlyDialog = nullptr;
    TextIsPrinted = false;
    IndexSpeech = 0;
    // Counted even when nothing was playing. onFixedStep compares this number around callbacks;
    // comparing CurrentlyDialog instead would miss a callback that started the same dialogue
    // again.
    ++resets_;
}

void DialogManager::EndDialog() {
    // Reset comes before the raise, so the handlers of OnEndEvent find the manager idle.
    Reset();
    OnEndEvent.raise();
}

// The loops do not stop at a match, which is how the last of several equal ids wins. The pointers
// are set only where both a dialogue and its executor match, so a set CurrentlyDialog guarantees a
// set CurrentlyExecutor; onFixedStep dereferences both on that promise.
void DialogManager::StartDialog(std::string Index) {
    Reset();
    for (const Dialog& dialog : Dialogs) {
        if (dialog.id != Index) continue;
        if (dialog.Speechs.empty()) {
            contentFault(*this, "dialogue \"" + dialog.id + "\" has no speeches (speech index " +
                                    std::to_string(IndexSpeech) + " is out of range); it cannot start");
            // Not redundant after the Reset at the top: an earlier dialogue with the same id may
            // already have been made current by this loop.
            Reset();
            return;
        }
        // IndexSpeech is 0 here because of the Reset above, and the test for an empty list makes
        // that index valid.
        const Speech& first = dialog.Speechs[static_cast<std::size_t>(IndexSpeech)];
        for (const Executor& executor : Executors) {
            if (executor.id != dialog.ExecutorId) continue;
            CurrentlyDialog = &dialog;
            RemainingStartDelay = first.StartDelay;
            CurrentlySpeech = &first;
            CurrentlyExecutor = &executor;
        }
    }
    // The story and the coverage place are reported once the loop is over, so with repeated ids
    // only the dialogue that really plays is named.
    if (CurrentlyDialog) story("dialogue", [&] { return jsonQuoted(CurrentlyDialog->id) + " started"; });
    if (CurrentlyDialog)
        reached([this] { return fmt::format("{}[{}]", kDialogs, CurrentlyDialog - Dialogs.data()); });
    // Without a voice player the speeches type silently; the fault is reported once.
    if (CurrentlyDialog) audioRequired_.check(AudioManager, *this, "AudioManager");
}

bool DialogManager::voicePlaying() const {
    // A missing manager or source counts as silence. Dialogues without a voice player therefore
    // still run down their end delay and get OnEndSay for linked speeches.
    return AudioManager && AudioManager->audioSource && AudioManager->audioSource->isPlaying();
}

void DialogManager::onFixedStep() {
    const float dt = world().deltaTime();
    // The value must drop below zero, not just reach it. With a delay of 0.05 and steps of 0.02 it
    // goes 0.03, 0.01, -0.01 in three steps, and the speech starts in the fourth. While idle the
    // counter simply keeps falling; StartDialog sets it afresh when it selects a dialogue.
    if (RemainingStartDelay >= 0.0f || !CurrentlyDialog) {
        RemainingStartDelay -= dt;
        return;
    }
    const Dialog& dialog = *CurrentlyDialog;
    const Executor& executor = *CurrentlyExecutor;
    const std::size_t index = static_cast<std::size_t>(IndexSpeech);
    const Speech& speech = dialog.Speechs[index];
    // Remembered before any callback can run. The references above belong to the dialogue of this
    // moment, so once the count has changed the step must return rather than go on with them.
    const std::uint64_t resets = resets_;

    if (!executor.Text) {
        contentFault(*this, executorField("Text") + " is missing; dialogue \"" + dialog.id + "\" stops");
        Reset();
        return;
    }
    // Despite its name the flag means that typing has begun, not that it is complete. It keeps
    // this block to one run per speech; whether the text is complete is read from the widget
    // below.
    if (!TextIsPrinted) {
        if (executor.BlackboardText)
            executor.BlackboardText->setActive(true);
        else
            requirePresent(*this, false, executorField("BlackboardText"));
        startTask(TextCounter(speech, executor.Text));
        // OnStarSay may have started another dialogue; that one has its own start delay to wait.
        if (resets_ != resets) return;
        TextIsPrinted = true;
        // Set in the step that starts the typing, so the end delay runs alongside the typing
        // instead of after it: an EndDelay shorter than the typing time adds no pause.
        RemainingEndDelay = speech.EndDelay;
    }

    if (speech.AudioLink && !voicePlaying()) {
        executor.OnEndSay.invoke();
        // A dialogue started by OnEndSay has its own delays and index, which the rest of this step
        // would otherwise change.
        if (resets_ != resets) return;
    }
    // Asked again: OnEndSay may have started a voice, which holds the end delay like the speech's own.
    if (!voicePlaying() && RemainingEndDelay > 0.0f) RemainingEndDelay -= dt;

    // Sizes first: while typing they differ, and comparing 16-bit strings whole would cost the speech's
    // length every step.
    const std::u16string& shown = executor.Text->text();
    // While the task types, the widget holds 25 units more than the speech, 35 for a speech of 10,
    // even when every letter is already visible. The sizes agree only after the task's final
    // setText, so the dialogue cannot move on before that.
    const bool typedOut = shown.size() == speech.Text.size() && shown == speech.Text;
    const bool last = index + 1 >= dialog.Speechs.size();
    if (!last) {
        if (RemainingEndDelay > 0.0f || !typedOut) return;
        // Moving on only prepares the next speech: with its start delay loaded and the flag
        // cleared, later steps wait and then start typing it. The reference to the next element is
        // valid because the last speech never gets here.
        ++IndexSpeech;
        RemainingStartDelay = dialog.Speechs[index + 1].StartDelay;
        TextIsPrinted = false;
        return;
    }
    // Nothing is marked as done for the last speech, so while answers wait this point is reached
    // again in each step and offerAnswers has to cope with repeated calls.
    if (!typedOut || RemainingEndDelay > 0.0f) return;
    if (dialog.Answers.empty())
        finishWithoutAnswers();
    else
        offerAnswers();
}

// The task outlives the step that started it, and the dialogue may change while it waits. What it
// needs from the speech is therefore copied into locals before the first wait, and the speech
// reference is not used after it.
FrameTask DialogManager::TextCounter(const Speech& speech, Ref<UiText> widget) {
    const std::u16string text = speech.Text;
    const bool audioLink = speech.AudioLink;
    // A Speed of 2 for 40 units gives 0.05 seconds each. An empty text never enters the loop, so
    // the quotient is not used then.
    const float wait = speech.Speed / static_cast<float>(text.size());
    const std::string executor = CurrentlyExecutor ? CurrentlyExecutor->id : std::string();
    story(
        "typing", [] { return std::string(); }, &widget->object());
    if (CurrentlyDialog) reached([&] { return placeOf(Dialogs, speech, &Dialog::Speechs, kSpeechs); });
    if (CurrentlyExecutor) CurrentlyExecutor->OnStarSay.invoke();
    if (AudioManager && speech.AudioClip) AudioManager->StartAudio(speech.AudioClip);

    // The text is built whole for the first unit; each next one moves a unit in front of the opening
    // tag in place, unless someone else wrote the widget meanwhile (another speech's task), when it is
    // built whole again.
    std::array<char16_t, kHiddenOpen.size() + 1> moved{};
    // Slot 0 is left free for the unit that becomes visible; the opening tag fills the other 17
    // slots once and stays there.
    std::copy(kHiddenOpen.begin(), kHiddenOpen.end(), moved.begin() + 1);
    std::uint64_t written = 0;
    // Traced for "Hey": the first pass builds "H", the opening tag, "ey" and the closing tag. The
    // second writes "e" and the tag from position 1, 18 units that exactly cover the old tag and
    // the hidden "e", leaving "He", the tag, "y" and the closing tag. The total length never
    // changes, so nothing behind has to shift.
    for (std::size_t visible = 1; visible <= text.size(); ++visible) {
        if (visible > 1 && widget->version() == written) {
            moved[0] = text[visible - 1];
            widget->overwrite(visible - 1, std::u16string_view(moved.data(), moved.size()));
        } else {
            std::u16string shown;
            shown.reserve(text.size() + kHiddenOpen.size() + kHiddenClose.size());
            shown.assign(text, 0, visible);
            shown.append(kHiddenOpen).append(text, visible).append(kHiddenClose);
            widget->setText(std::move(shown));
        }
        // Taken after this task's own write, so a different version at the next pass can only come
        // from somebody else's.
        written = widget->version();
        co_await waitRealSeconds(wait);
    }
    // Comes before the bare text is set, since that text is what allows onFixedStep to leave the
    // speech.
    if (!audioLink && CurrentlyExecutor) CurrentlyExecutor->OnEndSay.invoke();
    widget->setText(text);
    story(
        "say", [&] { return executor + ": " + jsonQuoted(widget->textUtf8()); }, &widget->object());
}

void DialogManager::finishWithoutAnswers() {
    // Kept as a reference because Reset clears CurrentlyDialog, while the record itself stays in
    // Dialogs and is still needed for OnEndDialog.
    const Dialog& finished = *CurrentlyDialog;
    if (CurrentlyExecutor && CurrentlyExecutor->BlackboardText)
        CurrentlyExecutor->BlackboardText->setActive(false);
    if (finished.LastDiologue) EndDialog();
    Reset();
    // Invoked last, so that a dialogue the callback starts is not cleared by the Reset above.
    finished.OnEndDialog.invoke();
}

// Answers ------------------------------------------------------------------------------------------------

void DialogManager::offerAnswers() {
    const Dialog& dialog = *CurrentlyDialog;
    if (!dialog.AnswerPanel) {
        log().error("Answer panel not listed");
        return;
    }
    // Guards against a second set of buttons, as this method runs again in each step while the
    // player decides. Any child counts, so the panel must hold nothing but answer buttons.
    if (dialog.AnswerPanel->childCount() != 0) {
        log().info("Replies are not generated due to the fact that in the answer board already has answers");
        return;
    }
    for (const Answer& answer : dialog.Answers) {
        if (dialog.HideВialogue && CurrentlyExecutor->BlackboardText)
            CurrentlyExecutor->BlackboardText->setActive(false);
        makeButton(answer);
    }
}

void DialogManager::makeButton(const Answer& answer) {
    const std::string field = "dialogue \"" + CurrentlyDialog->id + "\": answer \"" + answer.Text + "\"";
    // Only this answer is dropped; offerAnswers goes on with the others.
    if (!answer.Prefab) {
        contentFault(*this, field + " has no Prefab");
        return;
    }
    const SceneObject& source = answer.Prefab->object();
    SceneObject& copy = world().instantiate(source);
    copy.setParent(CurrentlyDialog->AnswerPanel.get(), true);
    // Set after the parenting, so the button ends with the template's own local scale under the
    // panel whatever setParent did to it.
    copy.setLocalScale(source.localScale());

    if (UiButton* button = copy.get<UiButton>()) {
        // The listener checks this Ref when pressed, so a button that outlives the manager does
        // nothing. The answer is captured by reference and must stay in place in Dialogs for as
        // long as the button can be pressed.
        Ref<DialogManager> self(this);
        button->addListener([self, &answer] {
            if (self) self->press(answer);
        });
    } else {
        contentFault(*this, field + ": the Prefab has no UiButton");
    }
    // A missing label is reported but the button stays usable; a missing affection counter is
    // allowed and passes without a message.
    AnswerButton* labels = copy.get<AnswerButton>();
    if (labels && labels->Text)
        labels->Text->setText(std::string_view(answer.Text));
    else
        contentFault(*this, field + ": the Prefab's AnswerButton.Text is missing");
    if (labels && labels->LoveСounter) labels->LoveСounter->setText(signedLove(answer.AddingScaleLove));
}

void DialogManager::press(const Answer& answer) {
    const bool withAd = answer.Type == Answer::TypeAnswer::AnswerWithAdvertising;
    story("dialogue", [&] {
        return "answer " + jsonQuoted(answer.Text) + " chosen (" + signedLove(answer.AddingScaleLove) +
               (withAd ? " after a rewarded video)" : ")");
    });
    if (!withAd) {
        OnAnswer(answer);
        return;
    }
    // Looked up at each press and stored with the wait, so OnAdvertisingEnd unsubscribes from the
    // same front that was subscribed to, even if the instance has changed since.
    const Ref<AdsManager> front = AdsManager::instance;
    if (!front) {
        contentFault(*this, "answer \"" + answer.Text +
                                "\" needs an advertisement, but AdsManager.instance is not set");
        return;
    }
    front->ShowRewarded();
    // A second press while the first still waits only asks for the video again: the answer applies once.
    auto pending = [&](const AdWait& w) { return w.answer == &answer && w.front == front; };
    // The same answer waiting on a different front does not count as pending and gets its own
    // subscription.
    if (std::any_of(adWaits_.begin(), adWaits_.end(), pending)) return;
    adWaits_.push_back({front, &answer});
    front->OnEndRevord.subscribe<&DialogManager::OnAdvertisingEnd>(this, &answer);
}

void DialogManager::OnAdvertisingEnd(const Answer* answer) {
    auto it =
        std::find_if(adWaits_.begin(), adWaits_.end(), [&](const AdWait& w) { return w.answer == answer; });
    // The wait is removed before the answer is applied, so the callbacks run by OnAnswer see it as
    // finished and the same answer can be asked for again.
    if (it != adWaits_.end()) {
        it->front->OnEndRevord.unsubscribe<&DialogManager::OnAdvertisingEnd>(this, answer);
        adWaits_.erase(it);
    }
    story("dialogue", [&] {
        return "answer " + jsonQuoted(answer->Text) + " applied after the video (" +
               signedLove(answer->AddingScaleLove) + ")";
    });
    OnAnswer(*answer);
}

void DialogManager::OnAnswer(const Answer& answer) {
    // A video can end after the dialogue is over. The answer is then dropped whole: no affection
    // is added and no callback runs.
    if (!CurrentlyDialog) return;
    reached([&] { return placeOf(Dialogs, answer, &Dialog::Answers, kAnswers); });
    const Dialog& answered = *CurrentlyDialog;
    const std::string next = answer.IDNextDialog;
    if (CurrentlyExecutor && CurrentlyExecutor->BlackboardText)
        CurrentlyExecutor->BlackboardText->setActive(false);
    if (answer.AddingScaleLove != 0) StatisticsEventSystem::AddLoveScale(answer.AddingScaleLove);
    if (answered.AnswerPanel)
        for (const Ref<SceneObject>& button : answered.AnswerPanel->children())
            if (button) world().destroy(*button);
    answer.OnPressing.invoke();
    // CurrentlyDialog is read again instead of using the earlier reference, because OnPressing may
    // have started another dialogue or left the manager idle.
    if (CurrentlyDialog && CurrentlyDialog->LastDiologue) EndDialog();

    for (const Dialog& dialog : Dialogs) {
        if (dialog.id != next) continue;
        if (dialog.Event) {
            // Without this Reset the answered dialogue would stay current at its last speech, and
            // its buttons would be offered again while the gate is still closed.
            Reset();
            waitForGate(dialog.Event, next);
        } else {
            StartDialog(next);
        }
    }
}

void DialogManager::waitForGate(const Ref<casework::Event>& gate, const std::string& next) {
    // Both parts have to match: one gate may hold several waits as long as each leads to a
    // different dialogue id.
    for (const GateWait& w : gateWaits_)
        if (w.gate == gate && w.next == next) return;
    // The handler is given the entry's address. A std::list keeps its elements in place when
    // others are added or removed; a vector could move them.
    GateWait& wait = gateWaits_.emplace_back(GateWait{gate, next});
    gate->OnEndEvent.subscribe<&DialogManager::OnGate>(this, &wait);
}

void DialogManager::OnGate(GateWait* wait) {
    // Copied first because the entry is erased before the id is used. The unsubscribe also has to
    // precede the erase, as it reads the gate from the same entry.
    const std::string next = wait->next;
    wait->gate->OnEndEvent.unsubscribe<&DialogManager::OnGate>(this, wait);
    gateWaits_.remove_if([wait](const GateWait& w) { return &w == wait; });
    StartDialog(next);
}

void DialogManager::dropReferences() {
    // Both lists hold Refs gathered while playing, to gates and ad fronts, so they are emptied
    // here.
    gateWaits_.clear();
    adWaits_.clear();
}

} // namespace casework
