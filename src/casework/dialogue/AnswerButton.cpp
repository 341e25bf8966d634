#include "casework/dialogue/AnswerButton.h"

#include "casework/engine/core/TypeBuilder.h"

namespace casework {

CASEWORK_REGISTER(AnswerButton)

void AnswerButton::describe(TypeBuilder<AnswerButton>& t) {
    t.summary("An answer button template: the label and the optional affection counter of an answer.");
    t.authored("Text", &AnswerButton::Text, "receives the answer's label")
        .authored("LoveСounter", &AnswerButton::LoveСounter,
                  "receives the affection points; may be left empty");
    t.trackLive(); // hosts that play by intent read the answers shown
}

} // namespace casework
