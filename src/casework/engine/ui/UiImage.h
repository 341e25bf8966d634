#pragma once
// UiImage: a picture on the UI.

#include "casework/engine/core/Asset.h"
#include "casework/engine/core/Component.h"
#include "casework/engine/math/Color.h"

namespace casework {

class UiImage : public Component {
    CASEWORK_TYPE(UiImage, Component)

public:
    const Sprite* sprite = nullptr; ///< none draws a plain rectangle in `color`
    Color color;                    ///< tint, white by default
    bool maskable = true;           ///< false: exempt from UI masks (not clipped)
    bool raycastTarget = true;      ///< false: takes no pointer hits (never blocks taps)
    static void describe(TypeBuilder<UiImage>& t);
};

} // namespace casework
