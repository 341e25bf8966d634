#pragma once
// RequiredReference: the guard a script puts in front of a reference that authored data must set. Game
// logic never crashes on authored data, so a missing reference is reported once, as an error line naming
// the script's object and the field, and the call that needed it does nothing.

#include "casework/engine/core/Ref.h"

#include <string_view>

namespace casework {

class SceneScript;

class RequiredReference {
public:
    /// True when `ref` is present. Otherwise writes, the first time only for this guard, the
    /// content fault `<Type> on "<object path>": <field> is missing` (ContentFault.h), and returns false.
    bool check(const RefBase& ref, const SceneScript& owner, std::string_view field);

private:
    bool reported_ = false;
};

} // namespace casework
