/*
 * Tests a reference and passes only the first failure on to the error log, using reported_ as a
 * latch that is never cleared.
 */
#include "casework/scenario/RequiredReference.h"

#include "casework/engine/core/ContentFault.h"

namespace casework {

bool RequiredReference::check(const RefBase& ref, const SceneScript& owner, std::string_view field) {
    if (ref.present()) return true;
    if (reported_) return false;
    reported_ = true;
    return requirePresent(owner, false, field);
}

} // namespace casework
