/*
 * Converts between screen pixels and world space for a perspective view placed by the object's
 * position and rotation. screenPointToRay and worldToScreenPoint share the same half height and
 * aspect, so a change to the projection in one must be mirrored in the other. The screen size is
 * read from the world on each call, so a resize needs no notice here.
 */
#include "casework/engine/camera/Camera.h"

#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/TypeBuilder.h"

#include <cmath>

namespace casework {

CASEWORK_REGISTER(Camera)

void Camera::describe(TypeBuilder<Camera>& t) {
    t.summary("A perspective camera looking along its object's forward axis.");
    t.trackLive(); // the main camera is looked up without a walk
    t.authored("enabled", &Camera::enabled, "false: never chosen as the main camera")
        .authored("fieldOfView", &Camera::fieldOfView, "vertical field of view, degrees");
    t.authored("nearClip", &Camera::nearClip, "distance of the near plane, world units")
        .authored("aspect", &Camera::aspectOverride, "viewport width / height; 0 follows the screen");
}

float Camera::aspect() const {
    if (aspectOverride > 0.0f) return aspectOverride;
    const glm::ivec2 screen = world().screenSize();
    // A screen of 1920 by 1080 gives about 1.78; one without height gives 1 instead of a division
    // by zero.
    return screen.y > 0 ? static_cast<float>(screen.x) / static_cast<float>(screen.y) : 1.0f;
}

Ray Camera::screenPointToRay(glm::vec2 pixels) const {
    const glm::ivec2 screen = world().screenSize();
    // Maps pixels to -1 at the left edge and 1 at the right: on a width of 1920, pixel 480 gives
    // -0.5. A screen without width yields the centre.
    const float nx = screen.x > 0 ? 2.0f * pixels.x / static_cast<float>(screen.x) - 1.0f : 0.0f;
    const float ny = screen.y > 0 ? 2.0f * pixels.y / static_cast<float>(screen.y) - 1.0f : 0.0f;
    // Half the view's height at depth 1: for 60 degrees, tan 30, about 0.577.
    const float halfHeight = std::tan(fieldOfView * 0.5f * 0.017453292f);
    const glm::vec3 local{nx * halfHeight * aspect(), ny * halfHeight, 1.0f};
    const glm::quat rot = object().rotation();
    const glm::vec3 dir = glm::normalize(rot * local);
    // The unnormalised vector has z = 1, so scaling it by nearClip lands exactly on the near
    // plane; the normalised one would fall short of it away from the centre.
    return Ray{object().position() + rot * (local * nearClip), dir}; // origin on the near plane
}

std::optional<glm::vec2> Camera::worldToScreenPoint(glm::vec3 point) const {
    const glm::vec3 local = glm::inverse(object().rotation()) * (point - object().position());
    // Depth is a divisor below: zero would break the division, and a negative depth would project
    // points behind the camera as mirrored ones.
    if (local.z <= 0.0f) return std::nullopt;
    const glm::ivec2 screen = world().screenSize();
    const float halfHeight = std::tan(fieldOfView * 0.5f * 0.017453292f);
    const float nx = local.x / (local.z * halfHeight * aspect());
    const float ny = local.y / (local.z * halfHeight);
    return glm::vec2((nx + 1.0f) * 0.5f * static_cast<float>(screen.x),
                     (ny + 1.0f) * 0.5f * static_cast<float>(screen.y));
}

} // namespace casework
