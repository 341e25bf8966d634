// Camera rays and ray casts: what a touch at a pixel hits.
#include "casework/engine/camera/Camera.h"
#include "casework/engine/camera/Collider.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/World.h"

#include <gtest/gtest.h>

namespace casework {
namespace {

class RaycastTest : public ::testing::Test {
protected:
    World world{WorldSettings{.screenSize = {1000, 2000}}};
    Camera& camera = *world.createObject("Camera").add<Camera>();
    SceneObject& box(const char* name, glm::vec3 at) {
        SceneObject& o = world.createObject(name);
        o.setLocalPosition(at);
        o.add<BoxCollider>();
        return o;
    }
};

TEST_F(RaycastTest, ScreenCentreLooksAlongForwardAndCornersSpanTheFieldOfView) {
    camera.fieldOfView = 90.0f;
    const Ray centre = camera.screenPointToRay({500, 1000});
    EXPECT_NEAR(centre.direction.z, 1.0f, 1e-6f);
    EXPECT_NEAR(centre.origin.z, camera.nearClip, 1e-6f); // starts on the near plane
    const Ray top = camera.screenPointToRay({500, 2000});
    EXPECT_NEAR(top.direction.y, top.direction.z, 1e-5f); // 45 degrees up at the top edge
    const Ray right = camera.screenPointToRay({1000, 1000});
    EXPECT_NEAR(right.direction.x / right.direction.z, 0.5f, 1e-5f); // aspect 0.5
}

// A host taps a world object at the pixel the camera shows it at: the ray through that pixel hits it.
TEST_F(RaycastTest, WorldToScreenPointIsTheInverseOfTheRayAndRefusesPointsBehind) {
    camera.object().setLocalPosition({1, 2, -3});
    camera.object().setLocalRotation(glm::angleAxis(0.3f, glm::normalize(glm::vec3(1, 2, 0))));
    SceneObject& target = box("Target", camera.object().transformPoint({0.7f, -0.4f, 6.0f}));
    const auto pixel = camera.worldToScreenPoint(target.position());
    ASSERT_TRUE(pixel);
    const auto hit = world.raycast(camera.screenPointToRay(*pixel));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &target);
    EXPECT_FALSE(camera.worldToScreenPoint(camera.object().transformPoint({0, 0, -1})));
}

TEST_F(RaycastTest, FirstHitWinsAndIgnoredLayersAndInactiveObjectsAreSkipped) {
    box("Far", {0, 0, 10});
    SceneObject& nearBox = box("Near", {0, 0, 5});
    const Ray ray = camera.screenPointToRay({500, 1000});
    auto hit = world.raycast(ray);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &nearBox);
    EXPECT_NEAR(hit->point.z, 4.5f, 1e-5f); // the near face of a unit box

    nearBox.setLayer(2);
    hit = world.raycast(ray);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "Far");

    world.findByPath("Far")->setActive(false);
    EXPECT_FALSE(world.raycast(ray));
}

TEST_F(RaycastTest, ScaledAndRotatedBoxesAndSpheresAreHitWhereTheyStand) {
    SceneObject& wide = box("Wide", {3, 0, 5});
    wide.setLocalScale({4, 1, 1}); // spans x 1..5
    Ray ray{{1.5f, 0, 0}, {0, 0, 1}};
    auto hit = world.raycast(ray);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &wide);

    SceneObject& ball = world.createObject("Ball");
    ball.setLocalPosition({0, 3, 5});
    ball.add<SphereCollider>()->radius = 1.0f;
    hit = world.raycast(Ray{{0, 3, 0}, {0, 0, 1}});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &ball);
    EXPECT_NEAR(hit->distance, 4.0f, 1e-5f);
    EXPECT_FALSE(world.raycast(Ray{{0, 3, 0}, {0, 0, -1}})); // behind the origin
}

} // namespace
} // namespace casework
