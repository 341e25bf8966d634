#pragma once
// StepProbe: a script whose operation Mark writes its object's name to the shared journal, so a test can
// see when a callback list ran and in what order. An optional hook runs inside the call.

#include "casework/engine/core/SceneScript.h"
#include "casework/engine/core/TypeDecl.h"

#include <functional>

namespace casework::test {

class StepProbe : public SceneScript {
    CASEWORK_TYPE(StepProbe, SceneScript)

public:
    std::function<void()> hook;
    void Mark();
    static void describe(TypeBuilder<StepProbe>& t);
};

} // namespace casework::test
