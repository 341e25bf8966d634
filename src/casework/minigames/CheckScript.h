#pragma once
// CheckScript: the check-box quiz. Authored answer controls call OnCurret or OnNotCurret for the box that
// awaits an answer; the boxes are answered in list order, each giving its own feedback. After the last
// box: EndEvent, then OnWin when the correct answers are at least as many as the wrong ones, else OnLose.
// Once every box is answered (or with no boxes) further answers are rejected silently. An absent box in
// the list is answered without feedback.

#include "casework/engine/core/CallbackList.h"
#include "casework/engine/core/Ref.h"
#include "casework/minigames/CheckBox.h"
#include "casework/scenario/Event.h"

#include <vector>

namespace casework {

class CheckScript : public Event {
    CASEWORK_TYPE(CheckScript, Event)

public:
    std::vector<Ref<CheckBox>> CheckBoxes; ///< authored: the boxes in answering order
    int CurretBoxIndex = 0;                ///< runtime: the box awaiting an answer
    int CounterCurret = 0;                 ///< runtime: correct answers so far
    int CounterNoCurret = 0;               ///< runtime: wrong answers so far
    CallbackList OnWin;                    ///< authored: after the last answer of a won quiz
    CallbackList OnLose;                   ///< authored: after the last answer of a lost quiz

    /// The current box was answered correctly.
    void OnCurret();
    /// The current box was answered wrongly.
    void OnNotCurret();

    static void describe(TypeBuilder<CheckScript>& t);

private:
    void answer(bool correct);
};

} // namespace casework
