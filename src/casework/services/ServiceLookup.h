#pragma once
// Finding an outside service (advertising, social, analytics) through the world's service locator. A host
// may run without one of them (a test, a player run without that service): the fronts then log one clear
// error line per missing service and per run, and carry on without it.

#include "casework/engine/core/World.h"

#include <string_view>

namespace casework {

/// Logs `message` as an error line unless the same `key` was reported before in this run.
void reportMissingServiceOnce(Log& log, std::string_view key, std::string_view message);

/// The installed implementation of `T`, or null after reporting (once) that `name` is not installed.
template <class T>
T* findService(World& world, std::string_view name) {
    T* found = world.service<T>();
    if (!found)
        reportMissingServiceOnce(world.log(), name,
                                 std::string(name) + " service is not installed; its calls are skipped");
    return found;
}

} // namespace casework
