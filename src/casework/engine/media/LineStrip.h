#pragma once
// LineStrip: an authored line through a list of positions (in its object's local space unless
// `useWorldSpace`).

#include "casework/engine/core/Asset.h"
#include "casework/engine/core/Component.h"

#include <glm/glm.hpp>

#include <vector>

namespace casework {

class LineStrip : public Component {
    CASEWORK_TYPE(LineStrip, Component)

public:
    std::vector<glm::vec3> positions;
    bool useWorldSpace = false;
    int positionCount() const { return static_cast<int>(positions.size()); }
    static void describe(TypeBuilder<LineStrip>& t);
};

/// The renderer of a skinned character mesh; only its material matters to the logic.
class SkinnedMeshRenderer : public Component {
    CASEWORK_TYPE(SkinnedMeshRenderer, Component)

public:
    const Material* material = nullptr;
    static void describe(TypeBuilder<SkinnedMeshRenderer>& t);
};

} // namespace casework
