#pragma once
// VirtualCameraRig: sits on the main camera's object and drives that camera through virtual cameras.
//
// Contract
// - The active virtual camera is, among every VirtualCamera of the world that is live (enabled, on an
//   object active in the hierarchy and not being destroyed), the one with the highest `priority`; equal
//   priorities go to the first in hierarchy order (top-level objects in order, each depth first in
//   sibling order). None when no virtual camera is live. The choice is made at most once a frame, among
//   the world's live virtual cameras (World::liveComponents, no walk over the scene), and reused by later
//   calls in that frame, unless a virtual camera comes or goes, an object is re-ordered or a destruction
//   is requested in between (then it is made again at once). A priority or `enabled` flag written by
//   code counts from the next choice: the next frame at the latest.
// - Every frame the rig puts the active virtual camera's lens field of view and world position and
//   rotation on the Camera of its own object. Scripts that write a lens in the same frame may be seen one
//   frame later, depending on the order of the frame calls; the lens itself is always current.

#include "casework/engine/core/SceneScript.h"

#include <cstdint>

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

private:
    VirtualCamera* choose() const;
    // The choice of this frame, valid while the frame and the world's live version are those noted.
    mutable VirtualCamera* chosen_ = nullptr;
    mutable std::uint64_t chosenFrame_ = 0;
    mutable std::uint64_t chosenVersion_ = 0;
    mutable bool chosenValid_ = false;
};

} // namespace casework
