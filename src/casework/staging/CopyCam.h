#pragma once
// CopyCam: makes the camera on its object follow another camera's vertical field of view, every frame.

#include "casework/engine/camera/Camera.h"
#include "casework/engine/core/Ref.h"
#include "casework/engine/core/SceneScript.h"
#include "casework/scenario/RequiredReference.h"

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
