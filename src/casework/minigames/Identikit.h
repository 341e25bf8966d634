#pragma once
// Identikit: pick the suspect who matches the signs. Generate (before the first frame) builds the signs
// row under `Signs` and the line-up under `Detainees` from `IdentikitSettings`: one cell per wrong suspect
// (a click invokes its OnWrong) and the right suspect's cell (a click invokes its OnCorrect, then
// EndEvent), which is moved to a random sibling position k in [0, N-1) of the line-up, N being the number
// of wrong suspects (k is 0 when that range is empty). Authored children of `Detainees` count in that
// sibling order. Every call of Generate adds one more complete set; nothing is removed or disabled, so
// later clicks repeat their callbacks. Missing settings, parents or templates (or a cell template without
// Button or Image) are logged and the call builds nothing.

#include "casework/engine/core/Ref.h"
#include "casework/minigames/IdentikitSettings.h"
#include "casework/scenario/Event.h"

namespace casework {

class Identikit : public Event {
    CASEWORK_TYPE(Identikit, Event)

public:
    Ref<SceneObject> Signs;     ///< authored: parent of the sign images
    Ref<SceneObject> Detainees; ///< authored: parent of the suspect cells, laid out in sibling order
    const casework::IdentikitSettings* IdentikitSettings = nullptr; ///< authored: the content

    /// Builds the signs row and the line-up and attaches the pick listeners (see above).
    void Generate();

    static void describe(TypeBuilder<Identikit>& t);

protected:
    void onStart() override { Generate(); }

private:
    bool checkContent() const;
    Cell* addCell(const Cell& templ, const Sprite* sprite);
};

} // namespace casework
