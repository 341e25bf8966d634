#pragma once
// UiRect: marks an object as a UI layout node. Its placement is the object's local placement (position in
// the parent's units, rotation, scale); `size` is the node's own width and height in those units.

#include "casework/engine/core/Component.h"

#include <glm/glm.hpp>

namespace casework {

class UiRect : public Component {
    CASEWORK_TYPE(UiRect, Component)

public:
    glm::vec2 size{100.0f, 100.0f};
    static void describe(TypeBuilder<UiRect>& t);
};

} // namespace casework
