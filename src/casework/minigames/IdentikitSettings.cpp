/*
 * Registers the identikit asset and describes its fields and its two nested record types by name.
 * It holds data only; Identikit reads it to build the signs row and the line-up.
 */
#include "casework/minigames/IdentikitSettings.h"

#include "casework/engine/core/TypeBuilder.h"

namespace casework {

CASEWORK_REGISTER(IdentikitSettings)

void IdentikitSettings::Sign::describe(RecordBuilder<Sign>& r) {
    r.named("IdentikitSettings.Sign");
    r.authored("Sprite", &Sign::Sprite, "picture of the feature")
        .authored("Prefab", &Sign::Prefab, "image template that shows it");
}

void IdentikitSettings::Detainee::describe(RecordBuilder<Detainee>& r) {
    r.named("IdentikitSettings.Detainee");
    r.authored("Sprite", &Detainee::Sprite, "picture of the suspect")
        .authored("Prefab", &Detainee::Prefab, "cell template that shows the suspect");
}

// The right suspect is held in the asset's own Sprite and Prefab and must not be repeated in
// Detainees: Identikit gives every entry of that list a listener that invokes OnWrong.
void IdentikitSettings::describe(TypeBuilder<IdentikitSettings>& t) {
    t.summary("Content of an identikit: the right suspect, the signs row and the wrong suspects.");
    t.authored("Sprite", &IdentikitSettings::Sprite, "picture of the right suspect")
        .authored("Prefab", &IdentikitSettings::Prefab, "cell template of the right suspect");
    t.authored("Signs", &IdentikitSettings::Signs, "the features shown in the signs row, in order")
        .authored("Detainees", &IdentikitSettings::Detainees, "the wrong suspects, in order");
}

} // namespace casework
