#pragma once
// CopyCam: makes the camera on its object follow another camera's vertical field of view, every frame.

#include "platform/Camera.h"
#include "platform/Ref.h"
#include "platform/SceneScript.h"
#include "scenario/RequiredReference.h"

namespace casework {

class CopyCam : public SceneScript {
    CASEWORK_TYPE(CopyCam, SceneScript)

public:
    Ref<Camera> CopyCamera; ///< authored, required: the camera whose field of view is copied
    Ref<Camera> MyCamera;   ///< runtime: the camera on this script's object, looked up when created

    static void describe(TypeBuilder<CopyCam>& t);

protected:
    void onCreate() override;
    void onFrame() override;

private:
    RequiredReference sourceGuard_, ownGuard_;
};

} // namespace casework
