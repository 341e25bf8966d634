#include "casework/minigames/IdentikitSettings.h"

#include "casework/engine/core/TypeBuilder.h"

namespace casework {

CASEWORK_REGISTER(IdentikitSettings)

void IdentikitSettings::Sign::describe(RecordBuilder<Sign>& r) {
    r.named("IdentikitSettings.Sign");
    r.authored("Sprite", &Sign::Sprite).authored("Prefab", &Sign::Prefab);
}

void IdentikitSettings::Detainee::describe(RecordBuilder<Detainee>& r) {
    r.named("IdentikitSettings.Detainee");
    r.authored("Sprite", &Detainee::Sprite).authored("Prefab", &Detainee::Prefab);
}

void IdentikitSettings::describe(TypeBuilder<IdentikitSettings>& t) {
    t.summary("Content of an identikit: the right suspect, the signs row and the wrong suspects.");
    t.authored("Sprite", &IdentikitSettings::Sprite).authored("Prefab", &IdentikitSettings::Prefab);
    t.authored("Signs", &IdentikitSettings::Signs).authored("Detainees", &IdentikitSettings::Detainees);
}

} // namespace casework
