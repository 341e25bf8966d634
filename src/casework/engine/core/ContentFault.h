#pragma once
// ContentFault: how a script reports a fault in the authored data it works around. Game logic never
// throws or crashes on authored data: it writes one error line and goes on. Every such line has one
// shape, so a designer can find the object that needs fixing:
//
//   <Type> on "<object path>": <problem>        e.g.  Paint on "Game": BrushSprite is missing
//
// `problem` says what is wrong and, where the script does something instead, what that is
// ("...; the pool is cut to that").

#include <string_view>

namespace casework {

class SceneScript;

/// Writes the error line `<Type> on "<object path>": <problem>` to the script's log.
void contentFault(const SceneScript& script, std::string_view problem);

/// True when `present`; otherwise writes the content fault `<field> is missing` and returns false. For
/// references and lists that the content must set. (RequiredReference reports once per guard.)
bool requirePresent(const SceneScript& script, bool present, std::string_view field);

} // namespace casework
