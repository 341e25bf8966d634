/*
 * Runs a quiz whose answers arrive from outside as two operations, right and wrong, which both
 * lead into one function that advances a shared index over the boxes and counts the results. That
 * index decides which box gives feedback and when the verdict falls. An automatic player finds the
 * buttons to press by looking for the same two operations in their click bindings.
 */
#include "casework/minigames/CheckScript.h"

#include "casework/engine/core/TypeBuilder.h"
#include "casework/engine/ui/UiButton.h"

namespace casework {
namespace {

constexpr const char* kWon = "won";
constexpr const char* kLost = "lost";

// Presses one of the quiz's buttons that answer right (or, by a slip, one that answers wrong).
void solve(const CheckScript& quiz, AutoPlayer& player) {
    // Bindings are matched by the address of the registered operation, so these names must stay
    // the same as those given to operation() in describe().
    const OpInfo* right = CheckScript::staticType().findOperation("OnCurret");
    const OpInfo* wrong = CheckScript::staticType().findOperation("OnNotCurret");
    std::vector<const SceneObject*> rights, wrongs;
    player.forEachLive([&](SceneObject& o) {
        const UiButton* b = o.get<UiButton>();
        if (!b || !b->interactable || !o.isChildOf(&quiz.object())) return;
        for (const CallbackBinding& binding : b->onClick.bindings)
            if (binding.operation == right || binding.operation == wrong)
                (binding.operation == right ? rights : wrongs).push_back(&o);
    });
    player.choose(rights, wrongs, AutoPlayer::Press::Click);
}

} // namespace

CASEWORK_REGISTER(CheckScript)

void CheckScript::describe(TypeBuilder<CheckScript>& t) {
    t.summary(
        "Check-box quiz: answer the boxes in order; won when right answers are at least the wrong ones.");
    t.authored("CheckBoxes", &CheckScript::CheckBoxes, "the boxes, in answering order");
    t.runtime("CurretBoxIndex", &CheckScript::CurretBoxIndex)
        .runtime("CounterCurret", &CheckScript::CounterCurret);
    t.runtime("CounterNoCurret", &CheckScript::CounterNoCurret);
    t.authored("OnWin", &CheckScript::OnWin, "called after the last answer when the quiz is won")
        .authored("OnLose", &CheckScript::OnLose, "called after the last answer when the quiz is lost");
    t.operation("OnCurret", &CheckScript::OnCurret).operation("OnNotCurret", &CheckScript::OnNotCurret);
    t.outcomes({kWon, kLost}).miniGame(PlayWay::PressButtons, solve);
}

void CheckScript::OnCurret() {
    answer(true);
}
void CheckScript::OnNotCurret() {
    answer(false);
}

void CheckScript::answer(bool correct) {
    const int count = static_cast<int>(CheckBoxes.size());
    // With no boxes this is 0 >= 0, so an empty quiz gets no verdict.
    if (CurretBoxIndex >= count) return;
    const Ref<CheckBox> box = CheckBoxes[static_cast<std::size_t>(CurretBoxIndex)];
    // Feedback runs before the index and counters move, so a listener that reads them still sees
    // the state before this answer.
    if (box) (correct ? box->OnCurret : box->OnNotCurret).invoke();
    ++CurretBoxIndex;
    ++(correct ? CounterCurret : CounterNoCurret);
    if (CurretBoxIndex < count) return;
    EndEvent();
    // A tie wins: with four boxes, 2 right and 2 wrong give 2 >= 2, while 1 right and 3 wrong
    // lose.
    const bool won = CounterCurret >= CounterNoCurret;
    reached([won] { return won ? kWon : kLost; });
    (won ? OnWin : OnLose).invoke();
}

} // namespace casework
