/*
 * Runs the quiz as a small counting machine. Both public operations feed answer(), which invokes
 * the current box's feedback, then advances the index and one of the two counters. The answer that
 * brings the index up to the list size ends the step and picks the outcome from the counters.
 * Nothing here resets them, so one instance plays once.
 */
#include "casework/minigames/CheckScript.h"

#include "casework/engine/core/TypeBuilder.h"

namespace casework {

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
}

void CheckScript::OnCurret() {
    answer(true);
}
void CheckScript::OnNotCurret() {
    answer(false);
}

void CheckScript::answer(bool correct) {
    const int count = static_cast<int>(CheckBoxes.size());
    if (CurretBoxIndex >= count) return;
    const Ref<CheckBox> box = CheckBoxes[static_cast<std::size_t>(CurretBoxIndex)];
    if (box) (correct ? box->OnCurret : box->OnNotCurret).invoke();
    ++CurretBoxIndex;
    ++(correct ? CounterCurret : CounterNoCurret);
    if (CurretBoxIndex < count) return;
    EndEvent();
    // A tie wins: 2 right and 2 wrong gives 2 >= 2, while 1 right and 2 wrong loses.
    const bool won = CounterCurret >= CounterNoCurret;
    reached([won] { return won ? "won" : "lost"; });
    (won ? OnWin : OnLose).invoke();
}

} // namespace casework
