/*
 * Describes a data asset that pairs two sprites of one print, both null until content sets them;
 * it holds data only and has no behaviour.
 */
#include "casework/minigames/PrintSettings.h"

#include "casework/engine/core/TypeBuilder.h"

namespace casework {

CASEWORK_REGISTER(PrintSettings)

void PrintSettings::describe(TypeBuilder<PrintSettings>& t) {
    t.summary("One fingerprint: the intact and the defective picture.");
    t.authored("Normal", &PrintSettings::Normal, "the intact print, shown in a frame")
        .authored("Defect", &PrintSettings::Defect, "the same print with a defect, shown in the main frame");
}

} // namespace casework
