#include "casework/minigames/Cell.h"

#include "casework/engine/core/TypeBuilder.h"

namespace casework {

CASEWORK_REGISTER(Cell)

void Cell::describe(TypeBuilder<Cell>& t) {
    t.summary("A selectable cell of the matching games: a button, an image and right/wrong lists.");
    t.authored("OnCorrect", &Cell::OnCorrect).authored("OnWrong", &Cell::OnWrong);
    t.authored("Button", &Cell::Button).authored("Image", &Cell::Image);
}

} // namespace casework
