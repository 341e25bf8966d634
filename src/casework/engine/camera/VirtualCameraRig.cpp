/*
 * Copies the field of view, position and rotation of the winning virtual camera to the rig's own
 * object each frame. onFrame asks activeVirtualCamera, which reuses its noted choice where it can
 * and otherwise has choose scan the live list.
 */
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

VirtualCamera* VirtualCameraRig::choose() const {
    // Ties go to the first in hierarchy order, whatever the order of the live list.
    VirtualCamera* best = nullptr;
    for (Component* c : world().liveComponents<VirtualCamera>()) {
        auto* v = static_cast<VirtualCamera*>(c);
        if (!v->live()) continue;
        if (!best || v->priority > best->priority ||
            (v->priority == best->priority && v->object().precedes(best->object())))
            best = v;
    }
    return best;
}

VirtualCamera* VirtualCameraRig::activeVirtualCamera() const {
    const World& w = world();
    // The live version guards the stored pointer against a camera that went away within the frame.
    // Null is a valid stored answer too, hence the separate chosenValid_ flag.
    if (chosenValid_ && chosenFrame_ == w.frameCount() && chosenVersion_ == w.liveVersion()) return chosen_;
    chosen_ = choose();
    chosenFrame_ = w.frameCount();
    chosenVersion_ = w.liveVersion();
    chosenValid_ = true;
    return chosen_;
}

void VirtualCameraRig::onFrame() {
    Camera* camera = object().get<Camera>();
    VirtualCamera* active = activeVirtualCamera();
    // With no live virtual camera, the camera keeps its last lens and placement.
    if (!camera || !active) return;
    camera->fieldOfView = active->lens.fieldOfView;
    object().setPosition(active->object().position());
    object().setRotation(active->object().rotation());
}

} // namespace casework
