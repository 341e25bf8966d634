/*
 * Checks that an object's world placement stays right when something above it in the hierarchy
 * changes. Each case builds a new world with the chain Top, Mid, Leaf and a separate Other, reads
 * the leaf once, applies one change and reads it again. The expected values come from a matrix
 * multiplied out of local placements alone, so they cannot share a stale result with the object
 * under test.
 */
#include "casework/engine/core/Ref.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/World.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <functional>

namespace casework {
namespace {

// The world matrix composed from scratch, the way placement read before it was remembered.
glm::mat4 composed(const SceneObject& o) {
    // Scale applies first, then rotation, then translation: with scale 2, a quarter turn about z
    // and position (5, 0, 0), the point (1, 0, 0) goes to (2, 0, 0), (0, 2, 0) and finally (5, 2,
    // 0).
    const glm::mat4 m = glm::translate(glm::mat4(1.0f), o.localPosition()) *
                        glm::mat4_cast(o.localRotation()) * glm::scale(glm::mat4(1.0f), o.localScale());
    return o.parent() ? composed(*o.parent()) * m : m;
}

// Reads the leaf's placement (so that it is remembered), changes the chain as each case says, then
// reads again: what is read must be what the chain now composes to, never the remembered matrix.
TEST(Placement, AChangeUpTheChainIsSeenByEveryObjectBelowIt) {
    struct Case {
        const char* what;
        std::function<void(World&, SceneObject& top, SceneObject& mid, SceneObject& other)> change;
    };
    const Case cases[] = {
        {"the top moves",
         [](World&, SceneObject& top, SceneObject&, SceneObject&) {
             top.setLocalPosition({5, 0, 0});
         }},
        {"the top turns",
         [](World&, SceneObject& top, SceneObject&, SceneObject&) {
             top.setLocalRotation(glm::angleAxis(0.7f, glm::vec3(0, 0, 1)));
         }},
        {"the middle scales",
         [](World&, SceneObject&, SceneObject& mid, SceneObject&) {
             mid.setLocalScale({2, 3, 4});
         }},
        {"the middle is placed in world space",
         [](World&, SceneObject&, SceneObject& mid, SceneObject&) {
             // Top is then at (1, 2, 3) and not turned, so this world position corresponds to a
             // local one of (-2, 0, 6).
             mid.setPosition({-1, 2, 9});
         }},
        {"the middle moves under another parent, keeping its local placement",
         [](World&, SceneObject&, SceneObject& mid, SceneObject& other) { mid.setParent(&other, false); }},
        {"the middle is destroyed (the world detaches it)",
         [](World& world, SceneObject&, SceneObject& mid, SceneObject&) {
             world.destroy(mid);
             // Destruction takes effect at the end of a frame, so without this call the chain
             // would still be unchanged when it is read.
             world.frame(0.02f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        SceneObject& top = world.createObject("Top");
        SceneObject& other = world.createObject("Other");
        other.setLocalPosition({0, -7, 1});
        other.setLocalRotation(glm::angleAxis(1.1f, glm::vec3(0, 1, 0)));
        SceneObject& mid = world.createObject("Mid", &top);
        // Held through a Ref because one case destroys its parent and the leaf is still read
        // afterwards.
        Ref<SceneObject> leaf(&world.createObject("Leaf", &mid));
        top.setLocalPosition({1, 2, 3});
        mid.setLocalRotation(glm::angleAxis(0.4f, glm::vec3(1, 0, 0)));
        leaf->setLocalPosition({0, 1, 0});
        const glm::vec3 probe(0.5f, -2.0f, 3.0f);
        const glm::vec3 before = leaf->transformPoint(probe);
        // The result is dropped on purpose: the inverse has to be asked for before the change, or
        // a stale one could not show up in the last check.
        leaf->inverseTransformPoint(probe);
        c.change(world, top, mid, other);
        const glm::mat4 now = composed(*leaf);
        // If the leaf stayed where it was, an outdated matrix would pass the checks below.
        EXPECT_NE(glm::vec3(now * glm::vec4(probe, 1.0f)), before) << "the case must move the leaf";
        // Compared without tolerance, so composed() has to multiply in an order that rounds as the
        // engine does.
        EXPECT_EQ(leaf->localToWorld(), now);
        EXPECT_EQ(leaf->transformPoint(probe), glm::vec3(now * glm::vec4(probe, 1.0f)));
        EXPECT_EQ(leaf->inverseTransformPoint(probe), glm::vec3(glm::inverse(now) * glm::vec4(probe, 1.0f)));
    }
}

} // namespace
} // namespace casework
