#pragma once
// CallbackList: an ordered list of authored bindings, each a target (a script or widget, or an object for
// the built-in object operations) plus a registered operation and at most one typed argument.
//
// Contract
// - `invoke()` calls the bindings in list order. A binding whose target is absent or destroyed is skipped.
// - Invoking an empty list (or a list never filled) does nothing.
// - Bindings are authored data: invoking never changes the list; a binding that changes other lists is
//   fine, and one that destroys its own target takes effect at the end of the frame as usual.

#include "casework/engine/core/Reflection.h"

#include <string>
#include <vector>

namespace casework {

struct CallbackBinding {
    Ref<Component> component; ///< target of a registered type's operation
    Ref<SceneObject> object;  ///< target of a built-in object operation (when `component` is not set)
    const OpInfo* operation = nullptr;
    OpArg argument;
    /// "Type.Operation" as written in the file, for traces and the inspector.
    std::string callName;
};

class CallbackList {
public:
    std::vector<CallbackBinding> bindings;
    /// Where the list was authored ("Level/Runner EventsSystem.Scenarios[0]...KivoEvents"), for traces.
    std::string label;

    void invoke() const;
    bool empty() const { return bindings.empty(); }
    std::size_t size() const { return bindings.size(); }
};

} // namespace casework
