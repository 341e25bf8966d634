// The check-box quiz: answers in box order, the end, and win or lose.
#include "casework/minigames/CheckScript.h"

#include "MinigameFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace casework {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class CheckScriptTest : public ::testing::Test {
protected:
    // The journal outlives a single test, so leftovers of an earlier one are cleared first.
    void SetUp() override { test::journal().clear(); }
    World world;
    CheckScript* quiz = nullptr;

    /// A quiz of `boxes` boxes "B0", "B1"...; each box's lists poke "B<i>R" (right) or "B<i>W" (wrong).
    CheckScript& make(int boxes) {
        // Can be called several times in one test: each call adds another quiz to the same world,
        // and the quiz member then points at the newest.
        quiz = world.createObject("Quiz").add<CheckScript>();
        for (int i = 0; i < boxes; ++i) {
            SceneObject& o = world.createObject("B" + std::to_string(i));
            auto* box = o.add<CheckBox>();
            box->OnCurret = test::pokes(test::recorderNamed(world, "B" + std::to_string(i) + "R"));
            box->OnNotCurret = test::pokes(test::recorderNamed(world, "B" + std::to_string(i) + "W"));
            // The order in this list is the order in which boxes are answered.
            quiz->CheckBoxes.emplace_back(box);
        }
        quiz->OnWin = test::pokes(test::recorderNamed(world, "Win"));
        quiz->OnLose = test::pokes(test::recorderNamed(world, "Lose"));
        quiz->OnEndEvent.subscribe<&test::Recorder::Poke>(&test::recorderNamed(world, "End"));
        // Drops whatever the setup may have written, so that only the answers are seen.
        test::journal().clear();
        return *quiz;
    }
};

TEST_F(CheckScriptTest, AnswersRunInBoxOrderThenEndThenTheVerdict) {
    struct Case {
        const char* name;
        std::vector<bool> answers;
        std::vector<std::string> expected;
    };
    // A quiz is lost when wrong answers outnumber right ones: 1 to 1 wins, 2 wrong to 1 right
    // loses. The end is told before the verdict.
    const std::vector<Case> cases = {
        {"tie wins", {true, false}, {"B0R.Poke", "B1W.Poke", "End.Poke", "Win.Poke"}},
        {"more wrong loses",
         {false, true, false},
         {"B0W.Poke", "B1R.Poke", "B2W.Poke", "End.Poke", "Lose.Poke"}},
        {"one box right", {true}, {"B0R.Poke", "End.Poke", "Win.Poke"}},
        {"one box wrong", {false}, {"B0W.Poke", "End.Poke", "Lose.Poke"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CheckScript& q = make(static_cast<int>(c.answers.size()));
        for (bool right : c.answers)
            right ? q.OnCurret() : q.OnNotCurret();
        EXPECT_THAT(test::poked(), ElementsAreArray(c.expected));
        // Each answer moves on by one box and raises one counter; in the second case 3 = 1 + 2.
        EXPECT_EQ(q.CurretBoxIndex, q.CounterCurret + q.CounterNoCurret);
        // Every box answered: further calls are rejected.
        test::journal().clear();
        q.OnCurret();
        q.OnNotCurret();
        EXPECT_TRUE(test::poked().empty());
        EXPECT_EQ(q.CurretBoxIndex, static_cast<int>(c.answers.size()));
    }
}

TEST_F(CheckScriptTest, QuizWithoutBoxesRejectsEveryCallAndNeverEnds) {
    CheckScript& q = make(0);
    // With no boxes, index 0 is already past the last one, so both answers are refused and no end
    // or verdict follows.
    q.OnCurret();
    q.OnNotCurret();
    EXPECT_TRUE(test::poked().empty());
    EXPECT_EQ(q.CurretBoxIndex, 0);
    EXPECT_EQ(q.CounterCurret + q.CounterNoCurret, 0);
}

TEST_F(CheckScriptTest, AnswersAreReachableByNameFromCallbackLists) {
    CheckScript& q = make(1);
    // The names must be registered operations; a null result stops the test before the call below
    // uses it.
    ASSERT_NE(q.type().findOperation("OnCurret"), nullptr);
    ASSERT_NE(q.type().findOperation("OnNotCurret"), nullptr);
    // Calls the answer with no arguments; one wrong and none right loses.
    q.type().findOperation("OnNotCurret")->call(&q, {});
    EXPECT_THAT(test::poked(), ElementsAre("B0W.Poke", "End.Poke", "Lose.Poke"));
}

} // namespace
} // namespace casework
