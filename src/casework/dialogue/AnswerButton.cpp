#include "casework/dialogue/AnswerButton.h"

#include "casework/engine/core/TypeBuilder.h"

namespace casework {

CASEWORK_REGISTER(AnswerButton)

void AnswerButton::describe(TypeBuilder<AnswerButton>& t) {
    t.summary("An answer button template: the label and the optional affection counter of an answer.");
    t.authored("Text", &AnswerButton::Text).authored("LoveСounter", &AnswerButton::LoveСounter);
}

} // namespace casework
