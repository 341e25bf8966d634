/*
 * Describes a camera set-up that only holds data and moves nothing itself. VirtualCameraRig picks
 * among these by live and priority, then copies the lens and the object's placement to its own
 * camera.
 */
#include "casework/engine/camera/VirtualCamera.h"

#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/TypeBuilder.h"

namespace casework {

CASEWORK_REGISTER(VirtualCamera)

void VirtualCamera::Lens::describe(RecordBuilder<Lens>& r) {
    r.named("VirtualCamera.Lens");
    r.authored("fieldOfView", &Lens::fieldOfView, "vertical field of view put on the main camera, degrees");
}

void VirtualCamera::describe(TypeBuilder<VirtualCamera>& t) {
    t.summary("A camera set-up (lens and priority) that a rig can put on the main camera.");
    t.trackLive(); // rigs choose among the live ones every frame, without a walk
    t.authored("enabled", &VirtualCamera::enabled, "false: the rig ignores this set-up")
        .authored("priority", &VirtualCamera::priority,
                  "among live virtual cameras the highest drives the main camera");
    t.authored("lens", &VirtualCamera::lens, "the lens put on the main camera while this one is active");
}

// Checked afresh at each choice the rig makes. A requested destruction already counts, so an
// object about to go cannot be chosen in the meantime.
bool VirtualCamera::live() const {
    return enabled && object().activeInHierarchy() && !object().destroyPending() && !object().destroyed();
}

} // namespace casework
