/*
 * Registers the cell type and describes its callback lists and widget references as authored
 * fields; the behaviour comes from the click listeners that the games attach to the button.
 */
#include "casework/minigames/Cell.h"

#include "casework/engine/core/TypeBuilder.h"

namespace casework {

CASEWORK_REGISTER(Cell)

void Cell::describe(TypeBuilder<Cell>& t) {
    t.summary("A selectable cell of the matching games: a button, an image and right/wrong lists.");
    t.authored("OnCorrect", &Cell::OnCorrect, "called when this cell is picked and is the right answer")
        .authored("OnWrong", &Cell::OnWrong, "called when this cell is picked and is a wrong answer");
    t.authored("Button", &Cell::Button, "the widget whose click picks the cell")
        .authored("Image", &Cell::Image, "shows the cell's picture");
}

} // namespace casework
