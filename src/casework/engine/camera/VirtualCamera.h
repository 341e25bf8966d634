#pragma once
// VirtualCamera: a camera set-up that a VirtualCameraRig can put on the main camera. It carries a lens (a
// vertical field of view) and a priority; the rig follows the live virtual camera with the highest one.

#include "casework/engine/core/Component.h"

namespace casework {

template <class R>
class RecordBuilder;

class VirtualCamera : public Component {
    CASEWORK_TYPE(VirtualCamera, Component)

public:
    /// The optics of a virtual camera.
    struct Lens {
        float fieldOfView = 60.0f; ///< vertical field of view, degrees
        static void describe(RecordBuilder<Lens>& r);
    };

    /// False takes the virtual camera out of the rig's choice (like an inactive object).
    bool enabled = true;
    /// Among live virtual cameras the highest priority is the active one (see VirtualCameraRig).
    int priority = 10;
    Lens lens;

    /// True when the rig may choose this virtual camera: enabled, and its object active in the hierarchy
    /// and not being destroyed.
    bool live() const;

    static void describe(TypeBuilder<VirtualCamera>& t);
};

} // namespace casework
