#pragma once
// AnswerButton: sits on an answer button template, next to its UiButton. The dialogue runner copies the
// template once per offered answer and writes the answer's label and affection counter through it.

#include "casework/engine/core/SceneScript.h"
#include "casework/engine/ui/UiText.h"

namespace casework {

class AnswerButton : public SceneScript {
    CASEWORK_TYPE(AnswerButton, SceneScript)

public:
    /// Receives the answer's label. Must be set.
    Ref<UiText> Text;
    /// Receives "+" and the affection the answer adds; a template may leave it empty (label only).
    Ref<UiText> LoveСounter;

    static void describe(TypeBuilder<AnswerButton>& t);
};

} // namespace casework
