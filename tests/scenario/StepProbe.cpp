/*
 * Exposes Mark by name to callback lists; the journal entry is written before the hook runs, and
 * an empty hook is skipped.
 */
#include "scenario/StepProbe.h"

#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/TypeBuilder.h"
#include "support/Recorder.h"

namespace casework::test {

CASEWORK_REGISTER(StepProbe)

void StepProbe::describe(TypeBuilder<StepProbe>& t) {
    t.operation("Mark", &StepProbe::Mark);
}

void StepProbe::Mark() {
    journal().push_back(object().name());
    if (hook) hook();
}

} // namespace casework::test
