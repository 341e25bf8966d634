// The world's queries over colliders and cameras. Defined beside them rather than in World.cpp so that the
// engine core names Camera and Collider only by declaration (core never includes the camera folder; see the
// dependency rules in docs/engine.md).

#include "casework/engine/camera/Camera.h"
#include "casework/engine/camera/Collider.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/World.h"

namespace casework {

std::optional<RaycastHit> World::raycast(const Ray& ray, float maxDistance, std::uint32_t layers) const {
    std::optional<RaycastHit> best;
    forEachRoot([&](SceneObject& root) {
        forEachInTree(root, [&](SceneObject& o) {
            if (!o.activeInHierarchy() || !(layers & (1u << (o.layer() & kMaxLayer)))) return;
            for (const auto& c : o.components()) {
                if (!c->is<Collider>()) continue;
                auto* col = static_cast<Collider*>(c.get());
                if (!col->enabled) continue;
                const std::optional<float> t = col->intersect(ray);
                if (!t || *t > maxDistance || (best && *t >= best->distance)) continue;
                best = RaycastHit{ray.origin + ray.direction * *t, *t, col, &o};
            }
        });
    });
    return best;
}

Camera* World::mainCamera() const {
    Camera* first = nullptr;
    Camera* tagged = nullptr;
    for (Component* c : liveComponents<Camera>()) {
        auto* cam = static_cast<Camera*>(c);
        if (!cam->enabled) continue;
        if (!first || cam->object().precedes(first->object())) first = cam;
        if (cam->object().tag() == "MainCamera" && (!tagged || cam->object().precedes(tagged->object())))
            tagged = cam;
    }
    return tagged ? tagged : first;
}

} // namespace casework
