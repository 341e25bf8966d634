// The dialogue runner: when speeches start, how they type, when the dialogue moves on and how it ends.
#include "DialogueFixture.h"

#include <gmock/gmock.h>

namespace casework::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class DialogManagerTest : public DialogueTest {};

// A step lasts 0.25 s, and the delay has to fall below zero before the speech starts. With 0.3 the
// steps leave 0.05 and then -0.2, so step 3 starts it. With 0 the first step only brings it to
// -0.25 and step 2 starts it.
TEST_F(DialogManagerTest, SpeechStartsTypingAtTheFixedStepAfterItsStartDelay) {
    struct Case {
        float startDelay;
        int step;
    };
    // floor(d / t) + 2 for d >= 0, the first step for a negative delay.
    for (const Case c : {Case{-0.25f, 1}, Case{0.0f, 2}, Case{0.3f, 3}, Case{0.5f, 4}, Case{1.0f, 6}}) {
        SCOPED_TRACE(c.startDelay);
        rebuild();
        addExecutor("Ann");
        addDialog("hello", "Ann", {speech(u"Hi", c.startDelay)});
        dialogs->StartDialog("hello");
        EXPECT_EQ(framesUntil([] { return !fired().empty(); }), c.step);
        EXPECT_EQ(fired().front(), "Ann.StarSay");
        EXPECT_TRUE(dialogs->Executors[0].BlackboardText->activeSelf());
    }
}

// Each unit moves the invisible colour tag one place to the right. After the third unit the tag is
// still there, around nothing. One more frame is needed to replace it with the plain "abc", so n
// units take n + 1 frames at Speed 0.
TEST_F(DialogManagerTest, TypesOneUnitPerFrameWithTheRestHiddenAndEndsOnTheBareText) {
    addExecutor("Ann");
    addDialog("hello", "Ann", {speech(u"abc", -1.0f, 0.0f)});
    dialogs->StartDialog("hello");
    std::vector<std::string> shown;
    for (int i = 0; i < 5; ++i) {
        frames(1);
        shown.push_back(textOf("Ann").textUtf8());
    }
    EXPECT_THAT(shown, ElementsAre("a<color=#ffffff00>bc</color>", "ab<color=#ffffff00>c</color>",
                                   "abc<color=#ffffff00></color>", "abc", "abc"));
}

TEST_F(DialogManagerTest, WaitsSpeedDividedByLengthOfRealTimeAfterEachUnitAndIgnoresTimeScale) {
    addExecutor("Ann");
    addDialog("hello", "Ann", {speech(u"ab", -1.0f, 1.0f)}); // 0.5 s per unit: every second frame
    dialogs->StartDialog("hello");
    // Starting a speech needs a fixed step, and none runs at time scale 0. Without this frame the
    // typing would never begin, and the test would say nothing about its pace.
    frames(1); // the step starts typing before time is scaled away
    world->setTimeScale(0.0f);
    std::vector<std::string> shown;
    // The first look is at frame 2, still waiting after "a". The second unit comes in frame 3 and
    // is held through frame 4, then frame 5 leaves the bare text.
    for (int i = 0; i < 4; ++i) {
        frames(1);
        shown.push_back(textOf("Ann").textUtf8());
    }
    EXPECT_THAT(shown, ElementsAre("a<color=#ffffff00>b</color>", "ab<color=#ffffff00></color>",
                                   "ab<color=#ffffff00></color>", "ab"));
}

// Typing counts UTF-16 units, not characters or tags: 1 for "a", 2 for the face, 3 for the opening
// tag, 1 for "b" and 4 for the closing tag. shown[i] holds i + 1 typed units, so shown[1] splits
// the face and shown[3] splits the opening tag.
TEST_F(DialogManagerTest, CutsInsideSurrogatePairsAndTagsWhileTypingAndEndsExact) {
    addExecutor("Ann");
    const std::u16string text = u"a\U0001F600<i>b</i>"; // 11 units: the face is a surrogate pair
    addDialog("hello", "Ann", {speech(text)});
    dialogs->StartDialog("hello");
    std::vector<std::u16string> shown;
    for (int i = 0; i < 12; ++i) {
        frames(1);
        // Compared as UTF-16 because half a surrogate pair has no valid UTF-8 form.
        shown.push_back(textOf("Ann").text());
    }
    EXPECT_EQ(shown[1], u"a\xD83D<color=#ffffff00>\xDE00<i>b</i></color>");
    EXPECT_EQ(shown[3], u"a\U0001F600<<color=#ffffff00>i>b</i></color>");
    EXPECT_EQ(shown[10], text + u"<color=#ffffff00></color>");
    EXPECT_EQ(shown[11], text);
}

// With no units to type, the start, the end of typing and EndSay all fall into frame 1. "old" is
// put in first to show that an empty speech still clears the widget. Both ways of firing EndSay
// give it once here.
TEST_F(DialogManagerTest, EmptySpeechCompletesAtOnce) {
    for (const bool audioLink : {false, true}) {
        SCOPED_TRACE(audioLink);
        rebuild();
        addExecutor("Ann");
        textOf("Ann").setText("old");
        addDialog("hello", "Ann", {speech(u"", -1.0f, 0.0f, 0.0f, audioLink)});
        dialogs->StartDialog("hello");
        frames(1);
        EXPECT_EQ(textOf("Ann").textUtf8(), "");
        EXPECT_THAT(fired(), ElementsAre("Ann.StarSay", "Ann.EndSay"));
    }
}

TEST_F(DialogManagerTest, AudioLinkDecidesWhetherEndSayFollowsTheSilentPlayerOrTheEndOfTyping) {
    struct Case {
        bool audioLink;
        std::vector<std::string> fired;
    };
    // "ab" at Speed 0 is typed out in frame 3's task phase, so the dialogue moves on at step 4. Linked to
    // a silent player, EndSay fires at every step of the speech; unlinked, once when the typing ends.
    const std::vector<Case> cases = {
        {true, {"Ann.StarSay", "Ann.EndSay", "Ann.EndSay", "Ann.EndSay", "Ann.EndSay"}},
        {false, {"Ann.StarSay", "Ann.EndSay"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.audioLink);
        rebuild();
        addExecutor("Ann");
        // The delay of 5 keeps the second speech from starting in the frames looked at, so the
        // events all belong to the first one.
        addDialog("two", "Ann", {speech(u"ab", -1.0f, 0.0f, 0.0f, c.audioLink), speech(u"x", 5.0f)});
        dialogs->StartDialog("two");
        frames(3);
        EXPECT_EQ(dialogs->IndexSpeech, 0);
        frames(1);
        EXPECT_EQ(dialogs->IndexSpeech, 1);
        // The flag belongs to the speech being played, so moving on clears it. Left set, the
        // second speech would count as typed before it began.
        EXPECT_FALSE(dialogs->TextIsPrinted);
        EXPECT_EQ(fired(), c.fired);
    }
}

// The end delay and the typing must both be done before the dialogue moves on, and the next speech
// starts one step later. That gives 3 + 1 = 4 without a voice. With one, the delay is counted at
// steps 5 and 6, which gives 6 + 1 = 7.
TEST_F(DialogManagerTest, EndDelayCountsOnlyWhileTheVoiceIsSilent) {
    struct Case {
        float clipLength;
        int secondSpeechStep;
    };
    // EndDelay 0.5 (two steps). Without a voice it runs out at step 2 and the typing is complete at
    // step 3; a 1-second voice holds it until the player falls silent at step 5, so it runs out at 6.
    for (const Case c : {Case{0.0f, 4}, Case{1.0f, 7}}) {
        SCOPED_TRACE(c.clipLength);
        rebuild();
        addExecutor("Ann");
        auto first = speech(u"a", -1.0f, 0.0f, 0.5f, false);
        if (c.clipLength > 0.0f) first.AudioClip = clip("voice", c.clipLength);
        addDialog("two", "Ann", {first, speech(u"b", -1.0f)});
        dialogs->StartDialog("two");
        dialogs->Executors[0].OnStarSay = probe("start");
        // The replaced OnStarSay fires once per speech, so its second "start" marks the step at
        // which the second speech begins.
        const int step =
            framesUntil([&] { return std::count(fired().begin(), fired().end(), "start") == 2; });
        EXPECT_EQ(step, c.secondSpeechStep);
        EXPECT_EQ(voice->clip, first.AudioClip);
    }
}

TEST_F(DialogManagerTest, VoiceStartedByEndSayHoldsTheEndDelayFromThatStep) {
    // Same timing as a 1-second voice on the speech itself: the voice that OnEndSay starts in step 1
    // already keeps step 1 from counting the end delay.
    addExecutor("Ann");
    const AudioClip* voiceClip = clip("voice", 1.0f);
    auto& endSay = *dialogs->Executors[0].OnEndSay.bindings[0].component.as<DialogProbe>();
    // The linked EndSay fires again at each step that finds the player silent. Without the flag
    // the hook would start the voice anew whenever it ran out, and the end delay would never be
    // used up.
    endSay.hook = [&, started = false]() mutable {
        if (started) return;
        started = true;
        dialogs->AudioManager->StartAudio(voiceClip);
    };
    addDialog("two", "Ann", {speech(u"a", -1.0f, 0.0f, 0.5f, true), speech(u"b", -1.0f)});
    dialogs->StartDialog("two");
    dialogs->Executors[0].OnStarSay = probe("start");
    EXPECT_EQ(framesUntil([&] { return std::count(fired().begin(), fired().end(), "start") == 2; }), 7);
}

// Starting a dialogue does not cancel the typing task of the one before. "abcd" has two units when
// "short" starts, gets the others in frames 3 and 4 and loses its tag in frame 5. "xyz" starts in
// frame 3 and is one frame behind, so it becomes bare in frame 6.
TEST_F(DialogManagerTest, NewDialogStartsWhileTheOldTaskKeepsTypingItsWidget) {
    addExecutor("Ann");
    addExecutor("Bob");
    addDialog("long", "Ann", {speech(u"abcd", -1.0f, 0.0f, 0.0f, false)});
    addDialog("short", "Bob", {speech(u"xyz", -1.0f, 0.0f, 0.0f, false)});
    dialogs->StartDialog("long");
    frames(2);
    dialogs->StartDialog("short");
    EXPECT_EQ(dialogs->CurrentlyDialog, &dialogs->Dialogs[1]);
    frames(3);
    EXPECT_EQ(textOf("Ann").textUtf8(), "abcd");
    // This is why "Bob.EndSay" appears twice and "Ann.EndSay" never does: frame 5 brings the one
    // from the old task, frame 6 the one from Bob's own.
    EXPECT_EQ(textOf("Bob").textUtf8(), "xyz<color=#ffffff00></color>");
    // The old task's final OnEndSay goes to the executor that is current when it ends.
    EXPECT_THAT(fired(), ElementsAre("Ann.StarSay", "Bob.StarSay", "Bob.EndSay"));
    frames(1);
    EXPECT_EQ(textOf("Bob").textUtf8(), "xyz");
    EXPECT_THAT(fired(), ElementsAre("Ann.StarSay", "Bob.StarSay", "Bob.EndSay", "Bob.EndSay"));
}

TEST_F(DialogManagerTest, TwoSpeechesTypingIntoOneWidgetEachShowTheirOwnText) {
    // The old speech's task goes on writing the widget the new one types into: every unit either task
    // writes shows that task's own speech, never an edit of the other's.
    addExecutor("Ann");
    addDialog("long", "Ann", {speech(u"abcdef", -1.0f, 0.0f, 0.0f, false)});
    addDialog("short", "Ann", {speech(u"xy", -1.0f, 0.0f, 0.0f, false)});
    dialogs->StartDialog("long");
    frames(2);
    dialogs->StartDialog("short");
    std::vector<std::string> shown;
    for (int i = 0; i < 6; ++i) {
        frames(1);
        shown.push_back(textOf("Ann").textUtf8());
    }
    // The last writer in a frame wins. In the first frame that is the old task, with "abc"; in the
    // next two it is the new one, with "xy" and then its bare text. Once that task is done only
    // the old one writes, and its full text stays.
    EXPECT_THAT(shown, ElementsAre("abc<color=#ffffff00>def</color>", "xy<color=#ffffff00></color>", "xy",
                                   "abcdef<color=#ffffff00></color>", "abcdef", "abcdef"));
}

TEST_F(DialogManagerTest, DialogsThatCannotStartLeaveTheManagerIdle) {
    struct Case {
        const char* id;
        bool logsError;
    };
    // An unknown id and an executor that does not exist are passed over silently. A dialogue
    // without speeches is an error, logged just once over the three frames because the manager is
    // idle again afterwards.
    for (const Case c : {Case{"missing", false}, Case{"nobody", false}, Case{"empty", true}}) {
        SCOPED_TRACE(c.id);
        rebuild();
        addExecutor("Ann");
        addDialog("nobody", "Zed", {speech(u"Hi")});
        addDialog("empty", "Ann", {});
        dialogs->StartDialog(c.id);
        frames(3);
        EXPECT_EQ(dialogs->CurrentlyDialog, nullptr);
        EXPECT_TRUE(fired().empty());
        if (c.logsError) {
            ASSERT_EQ(logs->lines.size(), 1u);
            EXPECT_THAT(logs->lines[0], HasSubstr("error: "));
            EXPECT_THAT(logs->lines[0], HasSubstr("\"empty\""));
            EXPECT_THAT(logs->lines[0], HasSubstr("out of range"));
        } else {
            EXPECT_TRUE(logs->lines.empty());
        }
    }
}

// Lookup by id goes on to the last match for dialogues and executors alike. Both executors are
// called "Ann", so only the replaced start probe can tell which one was used.
TEST_F(DialogManagerTest, RepeatedIdsLetTheLastMatchingDialogAndExecutorWin) {
    addExecutor("Ann");
    addExecutor("Ann").OnStarSay = probe("second Ann");
    addDialog("hi", "Ann", {speech(u"first")});
    addDialog("hi", "Ann", {speech(u"second")});
    dialogs->StartDialog("hi");
    EXPECT_EQ(dialogs->CurrentlyDialog, &dialogs->Dialogs[1]);
    EXPECT_EQ(dialogs->CurrentlyExecutor, &dialogs->Executors[1]);
    frames(1);
    EXPECT_THAT(fired(), ElementsAre("second Ann", "Ann.EndSay"));
}

// The order at the end matters: the box is hidden, OnEndEvent is raised with no dialogue current,
// and OnEndDialog runs last. It can therefore start "second" without the cleanup of "first" wiping
// it out again.
TEST_F(DialogManagerTest, FinishedDialogHidesTheBoxEndsTheStepWhenLastThenRunsOnEndDialog) {
    addExecutor("Ann");
    auto& first = addDialog("first", "Ann", {speech(u"a")});
    first.LastDiologue = true;
    first.OnEndDialog = callTo(*dialogs, "StartDialog", std::string("second"));
    addDialog("second", "Ann", {speech(u"b", 0.0f)});
    std::vector<std::string> atEnd;
    struct Watch {
        DialogManager* d;
        std::vector<std::string>* out;
        void ended() { out->push_back(d->CurrentlyDialog ? d->CurrentlyDialog->id : "idle"); }
    } watch{dialogs, &atEnd};
    dialogs->OnEndEvent.subscribe<&Watch::ended>(&watch);
    dialogs->StartDialog("first");
    frames(3); // typed out in frame 2, finished at step 3
    EXPECT_THAT(atEnd, ElementsAre("idle"));
    EXPECT_FALSE(dialogs->Executors[0].BlackboardText->activeSelf());
    ASSERT_NE(dialogs->CurrentlyDialog, nullptr);
    EXPECT_EQ(dialogs->CurrentlyDialog->id, "second");
    EXPECT_EQ(dialogs->RemainingStartDelay, 0.0f);
    // A start delay of 0 takes two steps: one to bring it below zero, one to start typing "b".
    frames(2);
    EXPECT_EQ(textOf("Ann").textUtf8(), "b<color=#ffffff00></color>");
}

// How bad a missing reference is decides what happens. Without the executor's Text there is
// nothing to type into, so the dialogue stops. Without the box or the audio player it goes on, and
// "b" is typed out in full.
TEST_F(DialogManagerTest, MissingReferencesAreReportedNotFollowed) {
    addExecutor("Ann").Text = nullptr;
    addExecutor("Bob").BlackboardText = nullptr;
    dialogs->AudioManager = nullptr;
    addDialog("ann", "Ann", {speech(u"a")});
    auto voiced = speech(u"b");
    // Gives the second dialogue a clip to play, so it too would need the absent AudioManager. The
    // log still holds a single line about it.
    voiced.AudioClip = clip("voice", 1.0f);
    addDialog("bob", "Bob", {voiced});
    dialogs->StartDialog("ann");
    frames(2);
    EXPECT_EQ(dialogs->CurrentlyDialog, nullptr);
    dialogs->StartDialog("bob");
    frames(3);
    EXPECT_EQ(textOf("Bob").textUtf8(), "b");
    EXPECT_THAT(logs->lines,
                ElementsAre("error: DialogManager on \"Dialogs\": AudioManager is missing",
                            "error: DialogManager on \"Dialogs\": Executors[0].Text is missing; "
                            "dialogue \"ann\" stops",
                            "error: DialogManager on \"Dialogs\": Executors[1].BlackboardText is missing"));
}

} // namespace
} // namespace casework::test
