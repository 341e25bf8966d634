/*
 * Keeps the visible width steady across screen shapes. onStart converts the camera's vertical
 * field of view to a horizontal one at the reference aspect; each frame converts it back for the
 * current aspect and writes it to a single target. Frames do nothing until the scheduled
 * EnabledCheck sets check.
 */
#include "casework/staging/CameraConstantWidth.h"

#include "casework/engine/core/TypeBuilder.h"

#include <algorithm>
#include <cmath>

namespace casework {

CASEWORK_REGISTER(CameraConstantWidth)

void CameraConstantWidth::describe(TypeBuilder<CameraConstantWidth>& t) {
    t.summary("Fits the camera's vertical field of view so that the reference width shows on every screen.");
    t.authored("DefaultResolution", &CameraConstantWidth::DefaultResolution,
               "reference screen [width, height] in pixels the field of view was set for");
    t.authored("WidthOrHeight", &CameraConstantWidth::WidthOrHeight,
               "0 keeps the reference width, 1 the authored vertical field of view; clamped to 0..1");
    t.authored("camera", &CameraConstantWidth::camera,
               "the camera measured (and written when no other target applies); the object's own camera wins")
        .authored("lensarBrain", &CameraConstantWidth::lensarBrain,
                  "when set (and Local is false): the result goes to its active virtual camera's lens");
    t.runtime("targetAspect", &CameraConstantWidth::targetAspect)
        .runtime("initialFov", &CameraConstantWidth::initialFov);
    t.runtime("horizontalFov", &CameraConstantWidth::horizontalFov)
        .runtime("check", &CameraConstantWidth::check);
    t.authored("Min", &CameraConstantWidth::Min,
               "true: never sets a vertical field of view below the initial one")
        .authored("Local", &CameraConstantWidth::Local,
                  "true: writes to VirtualCamera instead of the camera or the rig");
    t.authored("VirtualCamera", &CameraConstantWidth::VirtualCamera, "the lens written when Local is true");
    // Registered because onStart schedules it by name.
    t.operation("EnabledCheck", &CameraConstantWidth::EnabledCheck);
}

// Takes and returns degrees. For 90 degrees at aspect 2, the half tangent 1 becomes 0.5, giving
// about 53.13.
float CameraConstantWidth::CalcVerticalFov(float hFovInDeg, float aspectRatio) {
    const float halfTan = std::tan(hFovInDeg * 0.017453292f * 0.5f);
    return 2.0f * std::atan(halfTan / aspectRatio) * 57.29578f;
}

void CameraConstantWidth::EnabledCheck() {
    check = true;
}

void CameraConstantWidth::onStart() {
    if (Camera* own = object().get<Camera>()) camera = Ref<Camera>(own);
    if (!cameraGuard_.check(camera, *this, "camera")) return;
    targetAspect = DefaultResolution.x / DefaultResolution.y;
    // Read before onFrame first writes, since the same camera may later hold a fitted value.
    initialFov = camera->fieldOfView;
    // The inverse aspect makes the same formula run backwards: 53.13 degrees vertical at aspect 2
    // gives 90 horizontal.
    horizontalFov = CalcVerticalFov(initialFov, 1.0f / targetAspect);
    check = false;
    invoke("EnabledCheck", 0.01f);
}

float CameraConstantWidth::fitted(float v) const {
    // With an initial 60, v = 50 stays 60 and v = 70 gives 70; WidthOrHeight has no effect here.
    if (Min) return initialFov + std::max(v - initialFov, 0.0f);
    // With an initial 60, v = 80 and a weight of 0.25 give 75.
    return v + (initialFov - v) * std::clamp(WidthOrHeight, 0.0f, 1.0f);
}

void CameraConstantWidth::onFrame() {
    if (!check || !cameraGuard_.check(camera, *this, "camera")) return;
    // The aspect is read every frame, so a resized screen is followed, and it comes from camera
    // even when a lens receives the result.
    const float value = fitted(CalcVerticalFov(horizontalFov, camera->aspect()));
    if (Local) {
        if (lensGuard_.check(VirtualCamera, *this, "VirtualCamera")) VirtualCamera->lens.fieldOfView = value;
        return;
    }
    if (lensarBrain.present()) {
        // No active virtual camera means nothing to write this frame, not a fall-back to the camera.
        if (casework::VirtualCamera* active = lensarBrain->activeVirtualCamera())
            active->lens.fieldOfView = value;
        return;
    }
    camera->fieldOfView = value;
}

} // namespace casework
