/*
 * Registers the quiz box type and describes its two feedback lists as authored fields, one of
 * which CheckScript invokes per answer.
 */
#include "casework/minigames/CheckBox.h"

#include "casework/engine/core/TypeBuilder.h"

namespace casework {

CASEWORK_REGISTER(CheckBox)

void CheckBox::describe(TypeBuilder<CheckBox>& t) {
    t.summary("One box of the check-box quiz with its right and wrong feedback.");
    t.authored("OnCurret", &CheckBox::OnCurret, "called when this box is answered right")
        .authored("OnNotCurret", &CheckBox::OnNotCurret, "called when this box is answered wrong");
}

} // namespace casework
