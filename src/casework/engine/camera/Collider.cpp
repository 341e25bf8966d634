/*
 * Finds where a ray first meets a box or a sphere. Both tests answer 0 when the ray starts inside
 * the shape and none when the shape lies wholly behind it. The box takes the ray into its local
 * space, while the sphere takes its centre and radius out to world space. Neither looks at
 * enabled, which is left to the caller, as World::raycast does.
 */
#include "casework/engine/camera/Collider.h"

#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/TypeBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace casework {

CASEWORK_REGISTER(Collider)
CASEWORK_REGISTER(BoxCollider)
CASEWORK_REGISTER(SphereCollider)

void Collider::describe(TypeBuilder<Collider>& t) {
    t.summary("Base of the shapes that ray casts hit.");
    t.authored("enabled", &Collider::enabled, "false: rays from taps pass through it");
}

void BoxCollider::describe(TypeBuilder<BoxCollider>& t) {
    t.summary("A box in its object's local space.");
    t.authored("center", &BoxCollider::center, "box centre in the object's local space")
        .authored("size", &BoxCollider::size, "box edge lengths in the object's local space");
}

void SphereCollider::describe(TypeBuilder<SphereCollider>& t) {
    t.summary("A sphere around a local centre.");
    t.authored("center", &SphereCollider::center, "sphere centre in the object's local space")
        .authored("radius", &SphereCollider::radius,
                  "radius in local units, scaled by the largest of the object's scales");
}

std::optional<float> BoxCollider::intersect(const Ray& ray) const {
    // Slab test in the box's local space; the ray parameter stays the world distance because the local
    // direction is not renormalised.
    const glm::mat4 toLocal = glm::inverse(object().localToWorld());
    // The fourth component 1 lets the origin follow the object's translation; the direction's 0
    // keeps it out.
    const glm::vec3 o = glm::vec3(toLocal * glm::vec4(ray.origin, 1.0f));
    const glm::vec3 d = glm::vec3(toLocal * glm::vec4(ray.direction, 0.0f));
    const glm::vec3 lo = center - size * 0.5f, hi = center + size * 0.5f;
    // Starting at 0 cuts off the part of the line behind the ray's origin.
    float tMin = 0.0f, tMax = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this pair of faces never crosses them: it misses if it starts outside
        // them, and otherwise this axis sets no limit.
        if (std::abs(d[i]) < 1e-12f) {
            if (o[i] < lo[i] || o[i] > hi[i]) return std::nullopt;
            continue;
        }
        float t1 = (lo[i] - o[i]) / d[i], t2 = (hi[i] - o[i]) / d[i];
        // A ray running towards the negative side meets the high face first, so the crossings are
        // put in order.
        if (t1 > t2) std::swap(t1, t2);
        tMin = std::max(tMin, t1);
        tMax = std::min(tMax, t2);
        // The ray must be within all slabs at once: 2 to 4 on one axis and 5 to 6 on another leave
        // no overlap, a miss.
        if (tMin > tMax) return std::nullopt;
    }
    return tMin;
}

std::optional<float> SphereCollider::intersect(const Ray& ray) const {
    const glm::vec3 c = object().transformPoint(center);
    const glm::vec3 s = glm::abs(object().lossyScale());
    const float r = radius * std::max({s.x, s.y, s.z});
    const glm::vec3 oc = ray.origin - c;
    const float b = glm::dot(oc, ray.direction);
    // This short form of the quadratic needs a ray direction of unit length.
    const float disc = b * b - (glm::dot(oc, oc) - r * r);
    if (disc < 0.0f) return std::nullopt;
    const float root = std::sqrt(disc);
    if (-b + root < 0.0f) return std::nullopt;
    // From 5 units away, straight at a sphere of radius 1, b is -5 and disc is 1, so the hit is at
    // 4. From inside, the near root is negative and becomes 0.
    return std::max(0.0f, -b - root);
}

} // namespace casework
