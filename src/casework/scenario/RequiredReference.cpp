#include "casework/scenario/RequiredReference.h"

#include "casework/engine/core/Log.h"
#include "casework/engine/core/Reflection.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/SceneScript.h"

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
