#pragma once
// CheckBox: one box of the check-box quiz; it only carries the feedback lists that CheckScript invokes when
// the box is answered.

#include "casework/engine/core/CallbackList.h"
#include "casework/engine/core/SceneScript.h"

namespace casework {

class CheckBox : public SceneScript {
    CASEWORK_TYPE(CheckBox, SceneScript)

public:
    CallbackList OnCurret;    ///< invoked when this box is answered correctly
    CallbackList OnNotCurret; ///< invoked when this box is answered wrongly

    static void describe(TypeBuilder<CheckBox>& t);
};

} // namespace casework
