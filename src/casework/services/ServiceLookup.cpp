/*
 * Remembers which service keys were already reported missing, so each logs one error until the
 * static reset empties the set.
 */
#include "casework/services/ServiceLookup.h"

#include "casework/engine/core/StaticState.h"

#include <set>
#include <string>

namespace casework {
namespace {
std::set<std::string, std::less<>>& reported() {
    static std::set<std::string, std::less<>> keys;
    return keys;
}
void resetReported() {
    reported().clear();
}
} // namespace

CASEWORK_STATIC_RESET(resetReported)

void reportMissingServiceOnce(Log& log, std::string_view key, std::string_view message) {
    // emplace reports false for a key already present.
    if (!reported().emplace(key).second) return;
    log.error(message);
}

} // namespace casework
