#pragma once
// The callback bindings of a script, found in its authored fields as `writer` writes them: each an object
// with "target" and "call" (and "arg" when it has one). Every list of every type counts, so the tools that
// follow a game's calls (the story map, the story graph) read them without naming a script class.

#include "casework/engine/core/Reflection.h"

#include <functional>
#include <string>

namespace casework {

class Component;

/// Calls `visit` for every binding of `script`, depth first in field order, with the binding as written
/// and the name of the authored field it is in ("OnNextLevel"). `writer` writes the references (a
/// binding's "target"); its structureOnly is set, since only the callback lists are looked for.
void forEachWrittenBinding(const Component& script, WriteContext& writer,
                           const std::function<void(const Json& binding, const std::string& field)>& visit);

} // namespace casework
