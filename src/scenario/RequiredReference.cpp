/*
 * Tests a reference before use and logs its absence once per guard: the first failing check writes
 * the error, later ones just return false.
 */
#include "scenario/RequiredReference.h"

#include "platform/Log.h"
#include "platform/Reflection.h"
#include "platform/SceneObject.h"
#include "platform/SceneScript.h"

#include <fmt/format.h>

namespace casework {

bool RequiredReference::check(const RefBase& ref, const SceneScript& owner, std::string_view field) {
    if (ref.present()) return true;
    if (reported_) return false;
    reported_ = true;
    owner.log().error(
        fmt::format("{} on \"{}\": {} is missing", owner.type().name, owner.object().path(), field));
    return false;
}

} // namespace casework
