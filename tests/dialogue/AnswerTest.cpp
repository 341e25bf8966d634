// Answers: the buttons made from templates, what a pressed answer does, gates and advertisement answers.
#include "DialogueFixture.h"

#include "casework/engine/core/WorldObserver.h"
#include "casework/engine/store/PrefsStore.h"
#include "casework/progress/StatisticsEventSystem.h"
#include "casework/services/AdsManager.h"

#include <gmock/gmock.h>

namespace casework::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

using TypeAnswer = DialogManager::Answer::TypeAnswer;

// Compared whole against the log, so every character must match the message that the dialogue
// manager writes.
constexpr const char* kInfoLine =
    "info: Replies are not generated due to the fact that in the answer board already has answers";

// Lives outside the fixture because the subscriber is a plain function with no object to count in;
// SetUp zeroes it for each case.
int loveRaises = 0;
void countLoveRaise(int) {
    ++loveRaises;
}

class AnswerTest : public DialogueTest {
protected:
    // Several tests call this again inside a loop, so it has to leave nothing of the previous case
    // behind. A subscription surviving from an earlier call would make one affection change count
    // as two raises.
    void SetUp() override {
        DialogueTest::SetUp();
        loveRaises = 0;
        StatisticsEventSystem::OnUpdateLoveScale.subscribe(&countLoveRaise);
        withCounter = &buttonTemplate(true);
        plain = &buttonTemplate(false);
        addExecutor("Ann");
    }

    // Builds an answer on the template with a counter; a test that wants the plain one replaces
    // Prefab afterwards. An empty `next` names no following dialogue.
    DialogManager::Answer answer(std::string text, int love, std::string next = "",
                                 TypeAnswer type = TypeAnswer::Answer) {
        DialogManager::Answer a;
        a.Type = type;
        a.AddingScaleLove = love;
        a.Text = std::move(text);
        a.Prefab = Ref<AnswerButton>(withCounter);
        // The probe is named after a.Text because `text` has been moved from by now. An answer
        // "Pick" therefore shows up in fired() as "Pick.pressed".
        a.OnPressing = probe(a.Text + ".pressed");
        a.IDNextDialog = std::move(next);
        return a;
    }
    /// A one-speech dialogue of Ann's with these answers.
    DialogManager::Dialog& question(const std::string& id, std::vector<DialogManager::Answer> answers) {
        auto& d = addDialog(id, "Ann", {speech(u"Well?")});
        d.Answers = std::move(answers);
        // Returned by reference so that a test can still change the stored dialogue before
        // starting it.
        return d;
    }
    /// Starts dialogue `id` and runs until its buttons are there: "Well?" has five units, typed out in
    /// frame 6, so the buttons are made at step 7.
    void askUntilButtons(const std::string& id) {
        dialogs->StartDialog(id);
        // A failed ASSERT leaves only this helper, not the test that called it. Because the count
        // is exact, a change in typing speed or in the length of "Well?" fails here first.
        ASSERT_EQ(framesUntil([this] { return panel->childCount() > 0; }), 7);
    }
    /// Clicks button `index` through the frame's input phase; the buttons are gone after this frame.
    void press(std::size_t index) {
        world->queueClick(button(index));
        frames(1);
    }
    bool boxShown() const { return dialogs->Executors[0].BlackboardText->activeSelf(); }

    // Both point into the world built by the latest SetUp, so a value kept from before a repeated
    // SetUp must not be used.
    AnswerButton* withCounter = nullptr;
    AnswerButton* plain = nullptr;
};

TEST_F(AnswerTest, ButtonsAreCopiedUnderThePanelWithLabelAndCounter) {
    auto noCounter = answer("Plain", 2);
    noCounter.Prefab = Ref<AnswerButton>(plain);
    question("q", {answer("Yes", 5), answer("No", -3), answer("Maybe", 0), noCounter});
    askUntilButtons("q");
    // The counter carries a sign even for zero. "Plain" has an affection of 2, yet its label shows
    // none because its template has no counter.
    EXPECT_THAT(buttonLabels(), ElementsAre("Yes [+5]", "No [-3]", "Maybe [+0]", "Plain"));
    EXPECT_EQ(panel->child(0)->localScale(), glm::vec3(2.0f));
    EXPECT_EQ(button(0).listenerCount(), 1u);
    EXPECT_TRUE(logs->lines.empty());
    frames(2); // while they wait, each step says why it makes no more
    EXPECT_THAT(logs->lines, ElementsAre(kInfoLine, kInfoLine));
    EXPECT_EQ(panel->childCount(), 4u);
}

TEST_F(AnswerTest, HideDialogueDecidesWhetherTheLastSpeechStaysAboveTheButtons) {
    for (const bool hide : {true, false}) {
        SCOPED_TRACE(hide);
        SetUp(); // a fresh world per case
        question("q", {answer("Yes", 1)}).HideВialogue = hide;
        askUntilButtons("q");
        EXPECT_EQ(boxShown(), !hide);
        // Holds in both cases: hiding the box leaves the typed text in place.
        EXPECT_EQ(textOf("Ann").textUtf8(), "Well?");
    }
}

TEST_F(AnswerTest, AbsentPanelIsReportedAtEveryStepAndNoButtonIsMade) {
    question("q", {answer("Yes", 1)}).AnswerPanel = nullptr;
    dialogs->StartDialog("q");
    // Steps 7 and 8 both find the speech typed out and no panel, which gives the two identical
    // errors expected below.
    frames(8); // typed out at step 7
    EXPECT_THAT(logs->lines, ElementsAre("error: Answer panel not listed", "error: Answer panel not listed"));
    EXPECT_EQ(panel->childCount(), 0u);
}

// "Other" is worth 9, a total no case expects, so applying the wrong button's answer would show up
// in the affection check.
TEST_F(AnswerTest, PressedAnswerAddsAffectionRemovesButtonsRunsItsListAndStartsTheNextDialog) {
    struct Case {
        int love;
        int raises;
    };
    // A loss raises the event just as a gain does; a change of 0 raises nothing and stores
    // nothing.
    for (const Case c : {Case{4, 1}, Case{-3, 1}, Case{0, 0}}) {
        SCOPED_TRACE(c.love);
        SetUp(); // a fresh world per case
        question("q", {answer("Other", 9), answer("Pick", c.love, "next")});
        addDialog("next", "Ann", {speech(u"Next", 0.5f)});
        askUntilButtons("q");
        press(1);
        EXPECT_EQ(StatisticsEventSystem::ValueLoveScale, c.love);
        EXPECT_EQ(loveRaises, c.raises);
        // -99 is the default handed to getInt and no case's result, so getting it back means the
        // key was never written, which a stored 0 could not be mistaken for.
        EXPECT_EQ(world->prefs().getInt("ValueLoveScale", -99), c.raises ? c.love : -99);
        EXPECT_THAT(fired(), Contains("Pick.pressed"));
        EXPECT_EQ(panel->childCount(), 0u);
        EXPECT_FALSE(boxShown());
        ASSERT_NE(dialogs->CurrentlyDialog, nullptr);
        EXPECT_EQ(dialogs->CurrentlyDialog->id, "next");
        // The delay is still the whole 0.5 of the speech: the next dialogue becomes current within
        // the press's frame but has not begun counting down.
        EXPECT_EQ(dialogs->RemainingStartDelay, 0.5f);
    }
}

// The answer still takes effect, adding its 2, but "q" stays current. Its buttons go in the frame
// of the press and are made anew in the next one.
TEST_F(AnswerTest, NextIdNamingNoDialogueOffersTheSameButtonsAgain) {
    question("q", {answer("Again", 2, "nowhere"), answer("Other", 1)});
    askUntilButtons("q");
    // Kept only to compare addresses later; the object it points to is removed by the press and
    // must not be read through it.
    const SceneObject* before = panel->child(0);
    press(0);
    EXPECT_EQ(panel->childCount(), 0u);
    EXPECT_EQ(dialogs->CurrentlyDialog->id, "q");
    frames(1);
    EXPECT_THAT(buttonLabels(), ElementsAre("Again [+2]", "Other [+1]"));
    EXPECT_NE(panel->child(0), before);
    EXPECT_EQ(StatisticsEventSystem::ValueLoveScale, 2);
}

TEST_F(AnswerTest, LastDialogueEndsTheStepBeforeItsNextDialogueStarts) {
    question("q", {answer("Bye", 0, "after")}).LastDiologue = true;
    addDialog("after", "Ann", {speech(u"Later")});
    std::vector<std::string> atEnd;
    struct Watch {
        DialogManager* d;
        std::vector<std::string>* out;
        // Notes what is current at the moment the end is raised. "idle" shows that "q" was already
        // cleared and "after" not yet started, although both happen within the one frame of the
        // press.
        void ended() { out->push_back(d->CurrentlyDialog ? d->CurrentlyDialog->id : "idle"); }
    } watch{dialogs, &atEnd};
    dialogs->OnEndEvent.subscribe<&Watch::ended>(&watch);
    askUntilButtons("q");
    press(0);
    EXPECT_THAT(atEnd, ElementsAre("idle"));
    ASSERT_NE(dialogs->CurrentlyDialog, nullptr);
    EXPECT_EQ(dialogs->CurrentlyDialog->id, "after");
}

TEST_F(AnswerTest, GatedDialogueWaitsForItsStepAndStartsOnlyOnce) {
    Event& gate = *world->createObject("Gate").add<Event>();
    question("q", {answer("Go", 1, "gated")});
    auto& gated = addDialog("gated", "Ann", {speech(u"Done", 0.25f)});
    gated.Event = Ref<Event>(&gate);
    askUntilButtons("q");
    press(0);
    EXPECT_EQ(dialogs->CurrentlyDialog, nullptr);
    // Drops what the press itself fired, so that the empty list after five frames speaks for the
    // waiting dialogue alone.
    fired().clear();
    frames(5);
    EXPECT_TRUE(fired().empty());
    // Raised between frames: the gated dialogue becomes current inside this call, without a step
    // of the world.
    gate.EndEvent();
    ASSERT_NE(dialogs->CurrentlyDialog, nullptr);
    EXPECT_EQ(dialogs->CurrentlyDialog->id, "gated");
    EXPECT_EQ(dialogs->RemainingStartDelay, 0.25f);
    frames(8); // starts at step 3, typed out in frame 7, finished at step 8
    EXPECT_EQ(dialogs->CurrentlyDialog, nullptr);
    // The wait is dropped from the gate once it has been served, which is why the second EndEvent
    // finds nothing to start.
    EXPECT_EQ(gate.OnEndEvent.size(), 0u);
    gate.EndEvent(); // a later end of the same step starts nothing
    EXPECT_EQ(dialogs->CurrentlyDialog, nullptr);
}

class AdvertisingAnswerTest : public AnswerTest {
protected:
    // Being virtual, this is also what a bare SetUp() in a test's loop runs, so each case gets its
    // own ad front. The extra frame passes before any dialogue starts and so does not shift the
    // seven steps askUntilButtons expects.
    void SetUp() override {
        AnswerTest::SetUp();
        world->createObject("Ads").add<AdsManager>();
        frames(1); // the ad front takes its place before its first frame
        ASSERT_TRUE(AdsManager::instance);
        logs->lines.clear();
    }
    // Stands for a video watched to its end; the pending answer is applied inside this call, with
    // no frame in between.
    void adEnds() { AdsManager::instance->OnEndRevord.raise(); }
};

TEST_F(AdvertisingAnswerTest, AppliesAfterTheAdvertisementOnceHoweverOftenItWasPressed) {
    question("q", {answer("Watch", 7, "after", TypeAnswer::AnswerWithAdvertising)});
    addDialog("after", "Ann", {speech(u"Thanks")});
    askUntilButtons("q");
    press(0);
    press(0); // the buttons stay while the advertisement is pending
    EXPECT_EQ(StatisticsEventSystem::ValueLoveScale, 0);
    EXPECT_EQ(panel->childCount(), 1u);
    adEnds();
    // 7 and not 14: the second press added no second subscription, and the one there was is gone
    // after the raise.
    EXPECT_EQ(StatisticsEventSystem::ValueLoveScale, 7);
    EXPECT_EQ(std::count(fired().begin(), fired().end(), "Watch.pressed"), 1);
    EXPECT_EQ(dialogs->CurrentlyDialog->id, "after");
    EXPECT_EQ(AdsManager::instance->OnEndRevord.size(), 0u);
}

TEST_F(AdvertisingAnswerTest, PlainAnswerWhilePendingAppliesAtOnceAndTheAdLaterMeetsWhateverIsCurrent) {
    for (const bool dialogueStillRuns : {true, false}) {
        SCOPED_TRACE(dialogueStillRuns);
        SetUp(); // a fresh world per case
        question("q",
                 {answer("Watch", 7, "", TypeAnswer::AnswerWithAdvertising), answer("Plain", 2, "after")});
        // The delay picks the case: 10 keeps "after" running when the advertisement ends, while -1
        // lets it finish first.
        auto& after = addDialog("after", "Ann", {speech(u"Later", dialogueStillRuns ? 10.0f : -1.0f)});
        after.AnswerPanel = Ref<SceneObject>(&world->createObject("OtherPanel"));
        askUntilButtons("q");
        press(0);
        press(1);
        EXPECT_EQ(StatisticsEventSystem::ValueLoveScale, 2);
        EXPECT_EQ(dialogs->CurrentlyDialog->id, "after");
        if (!dialogueStillRuns) {
            ASSERT_GT(framesUntil([this] { return dialogs->CurrentlyDialog == nullptr; }), 0);
        }
        adEnds();
        // With a dialogue current, the late answer adds its 7 to the plain answer's 2, making 9.
        // With none current it is dropped whole: no affection and no probe.
        EXPECT_EQ(StatisticsEventSystem::ValueLoveScale, dialogueStillRuns ? 9 : 2);
        EXPECT_EQ(std::count(fired().begin(), fired().end(), "Watch.pressed"), dialogueStillRuns ? 1 : 0);
    }
}

// What a reader of the run is told: the dialogues by id, each typed speech once with its executor, and the
// answer chosen with its affection change (an answer with a video is applied only once the video ends).
TEST_F(AdvertisingAnswerTest, TellsTheStoryOfTheDialogueToTheObserver) {
    struct Story : WorldObserver {
        std::vector<std::string> told;
        void story(const SceneScript&, std::string_view kind, std::string_view text,
                   const SceneObject* about) override {
            // An empty text still leaves its separating space, hence the two spaces in the
            // expected "typing  @" line.
            told.push_back(std::string(kind) + " " + std::string(text) + (about ? " @" + about->path() : ""));
        }
    } story;
    world->setObserver(&story);
    question("q", {answer("Watch", 7, "after", TypeAnswer::AnswerWithAdvertising), answer("No", -3)});
    addDialog("after", "Ann", {speech(u"Thanks")});
    askUntilButtons("q");
    press(0);
    adEnds();
    // The observer is a local that the world outlives, so it is detached before it goes out of
    // scope.
    world->setObserver(nullptr);
    const std::string text = dialogs->Executors[0].Text->object().path();
    // Choosing is told at the press, applying only when the video ends. No frame runs after that,
    // so "after" is started but none of its speech is told.
    EXPECT_THAT(story.told,
                ElementsAre("dialogue \"q\" started", "typing  @" + text, "say Ann: \"Well?\" @" + text,
                            "dialogue answer \"Watch\" chosen (+7 after a rewarded video)",
                            "dialogue answer \"Watch\" applied after the video (+7)", "dialogue \"q\" ended",
                            "dialogue \"after\" started"));
}

// Uses the base fixture on purpose, as the derived one would create the AdsManager whose absence
// is tested. The press is then reported and changes no affection.
TEST_F(AnswerTest, AdvertisingAnswerWithoutAdFrontIsReported) {
    question("q", {answer("Watch", 7, "", TypeAnswer::AnswerWithAdvertising)});
    askUntilButtons("q");
    logs->lines.clear();
    press(0);
    EXPECT_THAT(logs->lines, Contains("error: DialogManager on \"Dialogs\": answer \"Watch\" needs an "
                                      "advertisement, but AdsManager.instance is not set"));
    EXPECT_EQ(StatisticsEventSystem::ValueLoveScale, 0);
}

} // namespace
} // namespace casework::test
