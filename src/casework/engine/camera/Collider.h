#pragma once
// Colliders: shapes that ray casts can hit, placed by their object's world placement.

#include "casework/engine/core/Component.h"
#include "casework/engine/core/World.h"

#include <glm/glm.hpp>

#include <optional>

namespace casework {

class Collider : public Component {
    CASEWORK_TYPE(Collider, Component)

public:
    bool enabled = true;
    /// Distance along the ray to the first hit, or none.
    virtual std::optional<float> intersect(const Ray& ray) const = 0;
    static void describe(TypeBuilder<Collider>& t);
};

/// A box in the object's local space (scaled, rotated and moved with the object).
class BoxCollider : public Collider {
    CASEWORK_TYPE(BoxCollider, Collider)

public:
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};
    std::optional<float> intersect(const Ray& ray) const override;
    static void describe(TypeBuilder<BoxCollider>& t);
};

/// A sphere; its radius is scaled by the largest component of the object's world scale.
class SphereCollider : public Collider {
    CASEWORK_TYPE(SphereCollider, Collider)

public:
    glm::vec3 center{0.0f};
    float radius = 0.5f;
    std::optional<float> intersect(const Ray& ray) const override;
    static void describe(TypeBuilder<SphereCollider>& t);
};

} // namespace casework
