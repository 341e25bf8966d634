#pragma once
// UiImage: a picture on the UI.

#include "platform/Asset.h"
#include "platform/Color.h"
#include "platform/Component.h"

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
