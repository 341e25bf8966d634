// The UI particle emitter: its pool, the slot order, flights, several runs at once, and a playing emitter
// that allocates nothing.
#include "casework/staging/UIParticleSystem.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/TaskScheduler.h"
#include "casework/engine/core/World.h"
#include "casework/engine/math/MathUtil.h"
#include "casework/engine/ui/UiImage.h"
#include "casework/host/AllocationCounter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

CASEWORK_COUNT_ALLOCATIONS()

namespace casework {
namespace {

using ::testing::ElementsAre;

Curve constant(float value) {
    Curve c;
    c.keys.push_back({0.0f, value, 0.0f, 0.0f});
    return c;
}

class UIParticleSystemTest : public ::testing::Test {
protected:
    World world{WorldSettings{.fixedDeltaTime = 0.02f}};
    Sprite spark;
    SceneObject& node = [this]() -> SceneObject& {
        SceneObject& n = world.createObject("Sparks");
        n.setActive(false); // authored fields are filled before the emitter is first enabled
        return n;
    }();
    UIParticleSystem& emitter = [this]() -> UIParticleSystem& {
        auto& e = *node.add<UIParticleSystem>();
        e.Particle = &spark;
        e.SizeOverLifetime = constant(1.0f);
        e.SpeedOverLifetime = constant(1.0f);
        return e;
    }();

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            world.frame(0.02f);
    }
    std::vector<int> activeSlots() const {
        std::vector<int> out;
        for (std::size_t i = 0; i < emitter.ParticlePool.size(); ++i)
            if (emitter.ParticlePool[i]->object().activeSelf()) out.push_back(static_cast<int>(i));
        return out;
    }
};

TEST_F(UIParticleSystemTest, EnablingBuildsAPoolOfInactiveParticlesWithTheInitialFigures) {
    emitter.PlayOnAwake = false;
    node.setActive(true);
    ASSERT_EQ(emitter.ParticlePool.size(), 50u); // 5 s x 10 per second
    ASSERT_EQ(node.childCount(), 50u);
    for (std::size_t i = 0; i < 50; ++i) {
        const UiImage& image = *emitter.ParticlePool[i];
        EXPECT_EQ(&image.object(), node.child(i));
        EXPECT_EQ(image.object().name(), "Particle");
        EXPECT_FALSE(image.object().activeSelf());
        EXPECT_EQ(image.sprite, &spark);
        EXPECT_FALSE(image.maskable);
        EXPECT_FALSE(image.raycastTarget);
    }
    EXPECT_FALSE(emitter.IsPlaying);
}

TEST_F(UIParticleSystemTest, SlotsComeUpFromTheEndBackwardsAndAFlyingSlotDropsItsEmission) {
    emitter.PlayOnAwake = false;
    emitter.Duration = 0.2f;
    emitter.EmissionsPerSecond = 25.0f; // pool of 5, one emission every other step
    emitter.Lifetime = 100.0f;          // every particle is still flying when its slot comes up again
    node.setActive(true);
    emitter.Play();
    std::vector<int> order;
    std::vector<int> before;
    for (int i = 0; i < 30; ++i) {
        frames(1);
        const std::vector<int> now = activeSlots();
        for (int slot : now)
            if (std::find(before.begin(), before.end(), slot) == before.end()) order.push_back(slot);
        before = now;
    }
    EXPECT_THAT(order, ElementsAre(3, 2, 1, 0, 4));
    EXPECT_EQ(world.scheduler().size(), 6u); // one emission task and five flights: nothing restarted
    EXPECT_TRUE(emitter.IsPlaying);          // looping
}

TEST_F(UIParticleSystemTest, FlightAddsAGravityTermGrowingWithAgeAndTheDirectionalStepEveryPass) {
    emitter.PlayOnAwake = false;
    emitter.Lifetime = 100.0f;
    emitter.Speed = {5.0f, 5.0f};
    emitter.EmissionAngle = 0.0f;
    emitter.EmissionDirection = {1.0f, 0.0f};
    emitter.Gravity = -1.0f;
    emitter.EmissionsPerSecond = 10.0f; // the first emission after 0.12 s of step time
    node.setActive(true);
    emitter.Play();
    const SceneObject& first = emitter.ParticlePool[48]->object(); // the first slot handed out
    std::vector<glm::vec3> positions;
    for (int i = 0; i < 12; ++i) {
        frames(1);
        if (first.activeSelf()) positions.push_back(first.position());
    }
    ASSERT_GE(positions.size(), 4u);
    for (std::size_t k = 1; k < 4; ++k) {
        const glm::vec3 d = positions[k] - positions[k - 1];
        EXPECT_NEAR(d.x, 5.0f, 1e-4f);                               // distance per pass, not per second
        EXPECT_NEAR(d.y, -0.02f * static_cast<float>(k + 1), 1e-4f); // up x gravity x age
    }
}

TEST_F(UIParticleSystemTest, ZeroDirectionOnlyFallsAndSpinSizeAndColourFollowTheAge) {
    emitter.PlayOnAwake = false;
    emitter.Lifetime = 1.0f;
    emitter.EmissionDirection = {0.0f, 0.0f};
    emitter.Rotation = 90.0f;
    emitter.Size = 2.0f;
    emitter.SizeOverLifetime.keys = {{0.0f, 0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}}; // size = age / life
    emitter.ColorOverLifetime.alphaKeys = {{1.0f, 0.0f}, {0.0f, 1.0f}};                   // fades out
    node.setActive(true);
    emitter.Play();
    for (int i = 0; i < 20; ++i) {
        frames(1);
        const std::vector<int> active = activeSlots();
        if (active.empty()) continue;
        const UiImage& p = *emitter.ParticlePool[static_cast<std::size_t>(active[0])];
        const glm::vec3 pos = p.object().localPosition();
        EXPECT_EQ(pos.x, 0.0f);
        EXPECT_LT(pos.y, 0.0f);
        const float age = p.object().localScale().x / 2.0f;
        EXPECT_NEAR(p.color.a, 1.0f - age, 1e-4f);
        EXPECT_TRUE(
            math::rotationsEqual(p.object().localRotation(), math::angleAxis(90.0f * age, {0, 0, 1})));
        return;
    }
    FAIL() << "no particle flew";
}

TEST_F(UIParticleSystemTest, ANonLoopingRunEndsByItselfAndZeroRateOrLifetimeShowNothing) {
    emitter.Looping = false;
    emitter.Duration = 0.5f;
    emitter.Lifetime = 0.0f; // each flight ends in its first pass, without moving
    node.setActive(true);    // plays on awake
    EXPECT_TRUE(emitter.IsPlaying);
    frames(10);
    EXPECT_TRUE(emitter.IsPlaying);
    EXPECT_GT(emitter.ParticlePoolPointer, 0); // emissions happened
    EXPECT_TRUE(activeSlots().empty());
    for (const auto& p : emitter.ParticlePool)
        EXPECT_EQ(p->object().localPosition(), glm::vec3(0.0f));
    frames(20);
    EXPECT_FALSE(emitter.IsPlaying);
    EXPECT_EQ(world.scheduler().size(), 0u);

    emitter.Looping = true;
    emitter.Lifetime = 5.0f;
    emitter.SetEmissionsPerSecond(0.0f); // the pool keeps its size; nothing is emitted
    emitter.Play();
    const int pointer = emitter.ParticlePoolPointer;
    frames(50);
    EXPECT_EQ(emitter.ParticlePoolPointer, pointer);
    EXPECT_TRUE(activeSlots().empty());
    EXPECT_EQ(emitter.ParticlePool.size(), 5u);
}

TEST_F(UIParticleSystemTest, ASecondPlayRunsASecondEmissionTaskAndStopEndsBoth) {
    emitter.Lifetime = 0.0f;
    node.setActive(true);
    frames(10);
    emitter.Play();
    EXPECT_LT(emitter.Playtime, 0.05f); // the shared play time restarts (then counts this frame's time)
    EXPECT_EQ(world.scheduler().size(), 2u);
    const int pointer = emitter.ParticlePoolPointer;
    frames(10); // 0.2 s at a doubled rate: four emissions or five (the first task's timer was part-way)
    EXPECT_GE(emitter.ParticlePoolPointer - pointer, 4);
    EXPECT_LE(emitter.ParticlePoolPointer - pointer, 5);
    emitter.Stop();
    frames(1);
    EXPECT_FALSE(emitter.IsPlaying);
    EXPECT_EQ(world.scheduler().size(), 0u);
}

TEST_F(UIParticleSystemTest, DisablingDestroysEveryChildAndEnablingBuildsAFreshPool) {
    emitter.Duration = 1.0f;
    world.createObject("Label", &node); // authored child
    node.setActive(true);
    frames(20);
    ASSERT_EQ(node.childCount(), 11u);
    const Ref<UiImage> old = emitter.ParticlePool[0];
    node.setActive(false);
    EXPECT_TRUE(emitter.ParticlePool.empty());
    EXPECT_EQ(world.scheduler().size(), 0u);
    frames(1);
    EXPECT_EQ(node.childCount(), 0u);
    EXPECT_FALSE(old.present());
    node.setActive(true);
    EXPECT_EQ(node.childCount(), 10u);
    EXPECT_EQ(emitter.ParticlePoolPointer, 0);

    emitter.setEnabled(false); // disabling only the script also stops its tasks and clears the pool
    EXPECT_EQ(world.scheduler().size(), 0u);
    frames(1);
    EXPECT_EQ(node.childCount(), 0u);
}

TEST_F(UIParticleSystemTest, PlayingAllocatesNothing) {
    emitter.Lifetime = 5.5f; // longer than a run: some slots come up while still flying
    emitter.Rotation = 45.0f;
    emitter.ColorOverLifetime.colorKeys = {{Color{1, 0, 0, 1}, 0.0f}, {Color{0, 0, 1, 1}, 1.0f}};
    node.setActive(true);
    // Warm up for 20 s: the engine's task frames, task slots, free list and wait queues grow to the largest
    // number of flights at once, which this pattern of drops first reaches after some runs.
    frames(1000);
    const auto before = allocationCount();
    frames(1500); // 30 s: emissions, flights starting and ending, and slots dropped while still flying
    EXPECT_EQ(allocationCount() - before, 0u);
    EXPECT_TRUE(emitter.IsPlaying);
}

} // namespace
} // namespace casework
