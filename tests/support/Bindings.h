#pragma once
// Test helpers that author callback lists in code, as a scene file would.

#include "casework/engine/core/CallbackList.h"
#include "casework/engine/core/Component.h"
#include "casework/engine/core/Reflection.h"

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace casework::test {

/// A binding of `target`'s registered operation `operation` (searched through the bases too), with an
/// optional argument. The operation must exist: a test that names a wrong one fails loudly.
inline CallbackBinding binding(Component& target, std::string_view operation, OpArg argument = {}) {
    CallbackBinding b;
    b.component = Ref<Component>(&target);
    b.operation = target.type().findOperation(operation);
    if (!b.operation) throw std::logic_error("no operation " + std::string(operation));
    b.argument = std::move(argument);
    b.callName = target.type().name + "." + std::string(operation);
    return b;
}

/// A callback list of these bindings, in order.
inline CallbackList calls(std::initializer_list<CallbackBinding> bindings) {
    CallbackList list;
    list.bindings.assign(bindings.begin(), bindings.end());
    return list;
}

} // namespace casework::test
