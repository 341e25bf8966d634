/*
 * Each frame writes one camera's vertical field of view to the camera found on this object at
 * creation, and nothing else of either camera.
 */
#include "casework/staging/CopyCam.h"

#include "casework/engine/core/TypeBuilder.h"

namespace casework {

CASEWORK_REGISTER(CopyCam)

void CopyCam::describe(TypeBuilder<CopyCam>& t) {
    t.summary("Copies another camera's vertical field of view to the camera on this object every frame.");
    t.authored("CopyCamera", &CopyCam::CopyCamera, "the camera whose vertical field of view is copied")
        .runtime("MyCamera", &CopyCam::MyCamera);
}

void CopyCam::onCreate() {
    MyCamera = Ref<Camera>(object().get<Camera>());
}

void CopyCam::onFrame() {
    // The own camera is tested first, so sourceGuard_ is not consulted while MyCamera is missing.
    if (!ownGuard_.check(MyCamera, *this, "MyCamera") || !sourceGuard_.check(CopyCamera, *this, "CopyCamera"))
        return;
    MyCamera->fieldOfView = CopyCamera->fieldOfView;
}

} // namespace casework
