#include "casework/engine/camera/VirtualCameraRig.h"

#include "casework/engine/camera/Camera.h"
#include "casework/engine/camera/VirtualCamera.h"
#include "casework/engine/core/TypeBuilder.h"
#include "casework/engine/core/World.h"

namespace casework {

CASEWORK_REGISTER(VirtualCameraRig)

void VirtualCameraRig::describe(TypeBuilder<VirtualCameraRig>& t) {
    t.summary("Drives the camera on its object through the live virtual camera of highest priority.");
}

namespace {
// Depth first in sibling order; a later candidate must beat the best so far, so ties keep the first.
void findBest(const SceneObject& o, VirtualCamera*& best) {
    for (const auto& c : o.components()) {
        auto* v = dynamic_cast<VirtualCamera*>(c.get());
        if (v && v->live() && (!best || v->priority > best->priority)) best = v;
    }
    for (const auto& child : o.children())
        findBest(*child, best);
}
} // namespace

VirtualCamera* VirtualCameraRig::activeVirtualCamera() const {
    VirtualCamera* best = nullptr;
    for (SceneObject* root : world().roots())
        findBest(*root, best);
    return best;
}

void VirtualCameraRig::onFrame() {
    Camera* camera = object().get<Camera>();
    VirtualCamera* active = activeVirtualCamera();
    if (!camera || !active) return;
    camera->fieldOfView = active->lens.fieldOfView;
    object().setPosition(active->object().position());
    object().setRotation(active->object().rotation());
}

} // namespace casework
