#pragma once
// Small helpers for the staging tests: binding callback lists in code and a probe script that notes what
// reached it.

#include "casework/engine/core/CallbackList.h"
#include "casework/engine/core/Reflection.h"
#include "casework/engine/core/SceneScript.h"
#include "casework/engine/core/TypeDecl.h"

#include <string>
#include <vector>

namespace casework::test {

/// Appends a binding of `target`'s registered operation `operation` (with an optional argument).
void bindCall(CallbackList& list, Component& target, const std::string& operation, OpArg argument = {});

/// Notes every Mark call and every end it hears as text in `notes`, in order.
class StagingProbe : public SceneScript {
    CASEWORK_TYPE(StagingProbe, SceneScript)

public:
    std::vector<std::string> notes;
    void Mark(const std::string& text) { notes.push_back(text); }
    void Ended() { notes.push_back("end"); }
    static void describe(TypeBuilder<StagingProbe>& t);
};

} // namespace casework::test
