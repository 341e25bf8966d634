#pragma once
// CameraConstantWidth: keeps the sideways view of a scene authored for a portrait reference screen the
// same on screens of other proportions. Before its first frame it records the horizontal field of view
// that the camera's vertical one gives on the reference screen; from 0.01 s later on it writes, every
// frame, the vertical field of view that keeps that horizontal one on the actual screen, blended towards
// the authored vertical one by WidthOrHeight (or floored at it with Min).
//
// Where the value goes, first match wins: the lens of VirtualCamera when Local is set; the lens of the
// rig's active virtual camera when lensarBrain is present (looked up every frame); else the camera itself.
// All angles are degrees, all arithmetic 32-bit floats.

#include "casework/engine/camera/Camera.h"
#include "casework/engine/camera/VirtualCamera.h"
#include "casework/engine/camera/VirtualCameraRig.h"
#include "casework/engine/core/Ref.h"
#include "casework/engine/core/SceneScript.h"
#include "casework/scenario/RequiredReference.h"

#include <glm/glm.hpp>

namespace casework {

class CameraConstantWidth : public SceneScript {
    CASEWORK_TYPE(CameraConstantWidth, SceneScript)

public:
    // Authored, in declaration order -------------------------------------------------------------------
    glm::vec2 DefaultResolution{720.0f, 1280.0f}; ///< reference screen, x = width, y = height
    /// 0 keeps the reference width, 1 the authored vertical field of view; used clamped to 0 ... 1.
    float WidthOrHeight = 0.0f;
    /// The camera measured (and written when no lens target applies); replaced before the first frame by
    /// a camera on this script's own object. Required.
    Ref<Camera> camera;
    /// Optional rig: when present (and Local is false) the result goes to its active virtual camera.
    Ref<VirtualCameraRig> lensarBrain;

    // Runtime --------------------------------------------------------------------------------------------
    float targetAspect = 0.0f;  ///< DefaultResolution.x / DefaultResolution.y
    float initialFov = 0.0f;    ///< the camera's vertical field of view before the first frame
    float horizontalFov = 0.0f; ///< the horizontal field of view kept on every screen
    bool check = false;         ///< true from 0.01 s after the set-up on: gates the fitting

    // Authored ---------------------------------------------------------------------------------------------
    bool Min = false;   ///< never write less than initialFov (WidthOrHeight is then ignored)
    bool Local = false; ///< write to VirtualCamera only, never to the camera or the rig
    /// The lens written when Local is set. Required then.
    Ref<casework::VirtualCamera> VirtualCamera;

    static void describe(TypeBuilder<CameraConstantWidth>& t);

protected:
    void onStart() override;
    void onFrame() override;

private:
    /// 2 atan(tan(hFovInDeg / 2) / aspectRatio) in degrees: the vertical field of view of a horizontal one
    /// at a width-to-height ratio (or, given a vertical one and the inverse ratio, the horizontal one).
    static float CalcVerticalFov(float hFovInDeg, float aspectRatio);
    /// Opens the gate of the per-frame fitting; called once by name, 0.01 s after the set-up.
    void EnabledCheck();
    /// The value to write on a screen where `v` keeps the horizontal field of view.
    float fitted(float v) const;

    RequiredReference cameraGuard_, lensGuard_;
};

} // namespace casework
