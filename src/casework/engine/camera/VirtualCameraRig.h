#pragma once
// VirtualCameraRig: sits on the main camera's object and drives that camera through virtual cameras.
//
// Contract
// - The active virtual camera is, among every VirtualCamera of the world that is live (enabled, on an
//   object active in the hierarchy and not being destroyed), the one with the highest `priority`; equal
//   priorities go to the first in hierarchy order (top-level objects in order, each depth first in
//   sibling order). It is chosen afresh on every call, so enabling, disabling or re-prioritising a virtual
//   camera takes effect at once. None when no virtual camera is live.
// - Every frame the rig puts the active virtual camera's lens field of view and world position and
//   rotation on the Camera of its own object. Scripts that write a lens in the same frame may be seen one
//   frame later, depending on the order of the frame calls; the lens itself is always current.

#include "casework/engine/core/SceneScript.h"

namespace casework {

class VirtualCamera;

class VirtualCameraRig : public SceneScript {
    CASEWORK_TYPE(VirtualCameraRig, SceneScript)

public:
    /// The active virtual camera (see above), or null.
    VirtualCamera* activeVirtualCamera() const;

    static void describe(TypeBuilder<VirtualCameraRig>& t);

protected:
    void onFrame() override;
};

} // namespace casework
