/*
 * Runs the authored bindings of a list one after another, having first told the world's observer,
 * if there is one.
 */
#include "casework/engine/core/CallbackList.h"

#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/World.h"
#include "casework/engine/core/WorldObserver.h"

namespace casework {

void CallbackList::invoke() const {
    if (bindings.empty()) return;
    if (World* w = World::current(); w && w->observer()) w->observer()->callbacksInvoked(*this);
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        const CallbackBinding& b = bindings[i];
        if (!b.operation) continue;
        // A set component decides alone: once it is destroyed the binding is skipped, with no fall
        // back to `object`.
        if (b.component.isSet()) {
            if (b.component.present()) b.operation->call(b.component.get(), b.argument);
        } else if (b.object.present()) {
            b.operation->call(b.object.get(), b.argument);
        }
    }
}

} // namespace casework
