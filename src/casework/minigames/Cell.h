#pragma once
// Cell: a selectable cell of the matching games (identikit, fingerprints). It carries a button and an
// image; the game that uses it sets the image's sprite and adds click listeners that invoke OnCorrect or
// OnWrong. The cell itself does nothing.

#include "casework/engine/core/CallbackList.h"
#include "casework/engine/core/Ref.h"
#include "casework/engine/core/SceneScript.h"
#include "casework/engine/ui/UiButton.h"
#include "casework/engine/ui/UiImage.h"

namespace casework {

class Cell : public SceneScript {
    CASEWORK_TYPE(Cell, SceneScript)

public:
    CallbackList OnCorrect; ///< invoked when this cell is picked and is the right answer
    CallbackList OnWrong;   ///< invoked when this cell is picked and is a wrong answer
    Ref<UiButton> Button;   ///< its click picks the cell
    Ref<UiImage> Image;     ///< shows the cell's picture

    static void describe(TypeBuilder<Cell>& t);
};

} // namespace casework
