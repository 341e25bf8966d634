#pragma once
// IconLoader: shows the carried item's icon in a UI image when created. The carried item may belong to a
// scene that is gone: its object is destroyed but its icon is still readable and still shown.

#include "casework/engine/core/Ref.h"
#include "casework/engine/core/SceneScript.h"
#include "casework/engine/ui/UiImage.h"
#include "casework/scenario/RequiredReference.h"

namespace casework {

class IconLoader : public SceneScript {
    CASEWORK_TYPE(IconLoader, SceneScript)

public:
    Ref<UiImage> Image; ///< authored, required: the image that shows the icon

    static void describe(TypeBuilder<IconLoader>& t);

protected:
    /// Sets Image's sprite to the carried item's sprite; with no item carried the sprite stays as it is.
    void onCreate() override;

private:
    RequiredReference imageGuard_;
};

} // namespace casework
