/*
 * Turns a problem found by a script into one line in that script's own log; requirePresent reports
 * through contentFault.
 */
#include "casework/engine/core/ContentFault.h"

#include "casework/engine/core/Log.h"
#include "casework/engine/core/Reflection.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/SceneScript.h"

#include <fmt/format.h>

namespace casework {

void contentFault(const SceneScript& script, std::string_view problem) {
    script.log().error(fmt::format("{} on \"{}\": {}", script.type().name, script.object().path(), problem));
}

bool requirePresent(const SceneScript& script, bool present, std::string_view field) {
    // The formatted text is a temporary that lives until contentFault returns, long enough for its
    // string_view.
    if (!present) contentFault(script, fmt::format("{} is missing", field));
    return present;
}

} // namespace casework
