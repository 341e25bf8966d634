#pragma once
// Camera: a perspective camera looking along its object's forward (z) axis.

#include "casework/engine/core/Component.h"
#include "casework/engine/core/World.h"

#include <glm/glm.hpp>

#include <optional>

namespace casework {

class Camera : public Component {
    CASEWORK_TYPE(Camera, Component)

public:
    bool enabled = true;
    float fieldOfView = 60.0f; ///< vertical field of view, degrees
    float nearClip = 0.3f;     ///< distance of the near plane, world units
    /// Width / height of the viewport. 0 (the default) follows the world's screen size.
    float aspectOverride = 0.0f;

    float aspect() const;
    /// The ray from the near plane through a screen point (pixels, origin at the bottom left).
    Ray screenPointToRay(glm::vec2 pixels) const;
    /// The screen point (pixels, origin at the bottom left) that a world point is seen at: the inverse of
    /// screenPointToRay. None for a point on or behind the camera's plane.
    std::optional<glm::vec2> worldToScreenPoint(glm::vec3 world) const;
    static void describe(TypeBuilder<Camera>& t);
};

} // namespace casework
