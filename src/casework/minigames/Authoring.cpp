/*
 * Logs a fault in authored content against the script's type and object path, and lets a caller
 * test a field and report its absence in one expression.
 */
#include "casework/minigames/Authoring.h"

#include "casework/engine/core/Log.h"
#include "casework/engine/core/Reflection.h"

#include <string>

namespace casework::authoring {

void contentError(const SceneScript& script, std::string_view problem) {
    script.log().error(script.type().name + " on " + script.object().path() + ": " + std::string(problem));
}

bool require(const SceneScript& script, bool present, std::string_view field) {
    if (!present) contentError(script, std::string(field) + " is not set");
    return present;
}

} // namespace casework::authoring
