/*
 * Checks a script's requests and hands them to its world, which does the scheduling and supplies
 * the services returned here.
 */
#include "casework/engine/core/SceneScript.h"

#include "casework/engine/core/ContentFault.h"
#include "casework/engine/core/Reflection.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/TaskScheduler.h"
#include "casework/engine/core/World.h"

#include <fmt/format.h>

namespace casework {

// The new flag is stored first, so that refreshScript finds it in place.
void SceneScript::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    world().refreshScript(*this);
}

void SceneScript::startTask(FrameTask task) {
    // enabled_ is not tested: a disabled script on an active object may still start a task.
    if (destroyed_ || !object().activeInHierarchy()) {
        contentFault(*this, "a task cannot start while the object is inactive");
        return;
    }
    world().scheduler().start(*this, std::move(task));
}

void SceneScript::invoke(std::string_view operation, float seconds) {
    const OpInfo* op = type().findOperation(operation);
    // scheduleCall is given no argument value, so an operation that takes one is refused like an
    // unknown name.
    if (!op || op->arg.kind != ArgKind::None) {
        contentFault(*this, fmt::format("no operation \"{}\" without argument to call later", operation));
        return;
    }
    world().scheduleCall(*this, *op, seconds);
}

Log& SceneScript::log() const {
    return world().log();
}
Random& SceneScript::random() const {
    return world().random();
}
WorldObserver* SceneScript::observer() const {
    return world().observer();
}

} // namespace casework
