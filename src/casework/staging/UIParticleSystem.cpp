/*
 * Emits image particles from a pool of child nodes, driven by tasks that advance once per fixed
 * step. Enabling builds the pool and may call Play, which starts CoPlay; that task turns elapsed
 * time into emit calls, and emit hands a free node to its own CoParticleFly until the particle's
 * lifetime is over. A node's active flag is the only record of whether it is in flight, so other
 * code must not toggle it. Disabling stops the tasks before it destroys the nodes they use.
 */
#include "casework/staging/UIParticleSystem.h"

#include "casework/engine/core/ContentFault.h"
#include "casework/engine/core/TaskScheduler.h"
#include "casework/engine/core/TypeBuilder.h"
#include "casework/engine/core/World.h"
#include "casework/engine/math/MathUtil.h"

#include <fmt/format.h>

#include <cmath>

namespace casework {

namespace {
constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
constexpr glm::vec3 kForward{0.0f, 0.0f, 1.0f}; // into the screen
// A guard against authored figures that would build an absurd number of nodes (or overflow the count).
constexpr float kMaxPoolSize = 100000.0f;
} // namespace

CASEWORK_REGISTER(UIParticleSystem)

void UIParticleSystem::describe(TypeBuilder<UIParticleSystem>& t) {
    t.summary("A UI particle emitter with a pool of image nodes built on every enabling.");
    t.authored("Particle", &UIParticleSystem::Particle, "picture of every particle")
        .authored("Duration", &UIParticleSystem::Duration, "seconds one run emits for; also sizes the pool");
    t.authored("Looping", &UIParticleSystem::Looping,
               "true: emit endlessly instead of stopping after Duration")
        .authored("Lifetime", &UIParticleSystem::Lifetime, "seconds one particle lives");
    t.authored("Speed", &UIParticleSystem::Speed,
               "lowest (x) and highest (y) start speed, distance per fixed step")
        .authored("Size", &UIParticleSystem::Size, "factor on the size curve");
    t.authored("Rotation", &UIParticleSystem::Rotation, "spin, degrees per second of a particle's age")
        .authored("PlayOnAwake", &UIParticleSystem::PlayOnAwake,
                  "true: starts emitting whenever the emitter is enabled");
    t.authored("Gravity", &UIParticleSystem::Gravity,
               "gravity factor along the world's up axis (negative pulls down)");
    t.authored("EmissionsPerSecond", &UIParticleSystem::EmissionsPerSecond,
               "particles emitted per second; also sizes the pool");
    t.authored("EmissionDirection", &UIParticleSystem::EmissionDirection,
               "central direction of emission, in the UI's plane");
    t.authored("EmissionAngle", &UIParticleSystem::EmissionAngle,
               "full width of the cone of directions around EmissionDirection, degrees");
    t.authored("ColorOverLifetime", &UIParticleSystem::ColorOverLifetime,
               "particle colour (with alpha) over its age, 0 to 1");
    t.authored("SizeOverLifetime", &UIParticleSystem::SizeOverLifetime,
               "size factor over a particle's age, 0 to 1");
    t.authored("SpeedOverLifetime", &UIParticleSystem::SpeedOverLifetime,
               "speed factor over a particle's age, 0 to 1");
    t.runtime("IsPlaying", &UIParticleSystem::IsPlaying).runtime("Playtime", &UIParticleSystem::Playtime);
    t.runtime("ParticlePool", &UIParticleSystem::ParticlePool);
    t.runtime("ParticlePoolPointer", &UIParticleSystem::ParticlePoolPointer);
    t.operation("Play", &UIParticleSystem::Play).operation("Stop", &UIParticleSystem::Stop);
    t.operation("SetEmissionsPerSecond", &UIParticleSystem::SetEmissionsPerSecond);
}

void UIParticleSystem::Play() {
    // Set before the task starts, because CoPlay ends at once when it finds the flag false.
    IsPlaying = true;
    startTask(CoPlay());
}

void UIParticleSystem::Stop() {
    // CoPlay notices the flag at its next step and ends; particles already in flight finish their
    // own tasks.
    IsPlaying = false;
}

void UIParticleSystem::SetEmissionsPerSecond(float value) {
    // A running CoPlay uses the new rate from its next check on, but the pool keeps its size until
    // the next enabling. A raised rate can therefore run out of free nodes.
    EmissionsPerSecond = value;
}

void UIParticleSystem::onEnable() {
    buildPool();
    if (PlayOnAwake) Play();
}

void UIParticleSystem::onDisable() {
    // Tasks already stop when the object is deactivated; a script disabled on an active object must not
    // leave them flying particles that are about to be destroyed.
    world().scheduler().stopAll(*this);
    // This takes every child of the object, not just the pool's nodes, so nothing that must
    // outlast a disabling may be placed under the emitter.
    for (const auto& child : object().children())
        world().destroy(*child);
    ParticlePool = {};
}

void UIParticleSystem::buildPool() {
    ParticlePoolPointer = 0;
    ParticlePool = {};
    // One node per particle of a run, rounded down: 5 s at 10 per second gives 50, and 0.5 s at 3
    // per second gives 1. Below 1 the pool stays empty and emit does nothing.
    float size = std::trunc(Duration * EmissionsPerSecond);
    if (!(size >= 1.0f)) return; // also a NaN product
    if (size > kMaxPoolSize) {
        contentFault(*this, fmt::format("Duration x EmissionsPerSecond ({}) is more than {} particles; the "
                                        "pool is cut to that",
                                        size, kMaxPoolSize));
        // An infinite product is cut here as well, so the conversion to an integer below gets a
        // finite value.
        size = kMaxPoolSize;
    }
    const auto count = static_cast<std::size_t>(size);
    ParticlePool.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        SceneObject& node = world().createObject("Particle", &object());
        // Inactive means free to emit; a node left active would be taken for one in flight and
        // never used.
        node.setActive(false);
        UiImage* image = node.add<UiImage>();
        ParticlePool.emplace_back(image);
        node.setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        node.setLocalPosition(glm::vec3(0.0f));
        image->sprite = Particle;
        image->maskable = false;
        image->raycastTarget = false;
    }
}

void UIParticleSystem::emit() {
    const auto size = static_cast<std::int32_t>(ParticlePool.size());
    if (size == 0) return;
    ParticlePoolPointer = (ParticlePoolPointer + 1) % size;
    // Slots are used from the back to the front. With four nodes the pointer runs 1, 2, 3, 0 and
    // picks slots 2, 1, 0, 3. The pointer moves on even when the slot is busy, so that emission is
    // lost and not passed to another node.
    const Ref<UiImage>& slot = ParticlePool[static_cast<std::size_t>(size - 1 - ParticlePoolPointer)];
    // A node destroyed by someone else is skipped like one in flight.
    if (slot.present() && !slot->object().activeSelf()) startTask(CoParticleFly(slot.get()));
}

FrameTask UIParticleSystem::CoPlay() {
    Playtime = 0.0f;
    float timer = 0.0f;
    for (;;) {
        // Looping overrides only the time limit; Stop ends a looping run too. The negated
        // comparison also ends a run whose Duration is NaN.
        if (!IsPlaying || (!(Playtime < Duration) && !Looping)) {
            IsPlaying = false;
            co_return;
        }
        const float dt = world().deltaTime();
        Playtime += dt;
        timer += dt;
        // Time left over is carried into the next step. At 10 per second, a timer of 0.25 emits
        // twice and keeps about 0.05. The rate is tested before the division, so zero or a
        // negative rate emits nothing.
        while (EmissionsPerSecond > 0.0f && timer > 1.0f / EmissionsPerSecond) {
            const float spent = timer - 1.0f / EmissionsPerSecond;
            // An infinite rate has an interval of 0, so the timer would never shrink and the loop
            // would not end.
            if (spent == timer) break; // a rate so high that its interval vanishes in the timer's precision
            timer = spent;
            emit();
        }
        co_await waitForFixedStep();
    }
}

FrameTask UIParticleSystem::CoParticleFly(UiImage* particle) {
    SceneObject& node = particle->object();
    node.setActive(true);
    node.setLocalPosition(glm::vec3(0.0f));
    float age = 0.0f;
    // An EmissionAngle of 60 gives a deviation between -30 and 30 degrees, drawn once per
    // particle.
    const float spread = random().range(-EmissionAngle * 0.5f, EmissionAngle * 0.5f);
    glm::vec3 direction =
        math::angleAxis(spread, kForward) * glm::vec3(EmissionDirection.x, EmissionDirection.y, 0.0f);
    const float length = glm::length(direction);
    // Normalised so that the length of EmissionDirection does not affect the speed.
    direction = length > 0.0f ? direction / length : glm::vec3(0.0f); // a zero direction only falls
    const float speed = random().range(Speed.x, Speed.y);
    for (;;) {
        // Stands ahead of the division by Lifetime, so a particle with a lifetime of zero is
        // switched off before it gets there.
        if (!(age < Lifetime)) {
            node.setActive(false);
            co_return;
        }
        age += world().deltaTime();
        // The age is advanced first, so the last step can pass 1. With a lifetime of 1 and steps
        // of 0.3, u is 0.3, 0.6, 0.9 and then 1.2, and the curves must accept that.
        const float u = age / Lifetime;
        // Both terms are distances per step, not scaled by the step's length, so another fixed
        // step changes how fast particles travel. The gravity term grows with age, which makes the
        // fall accelerate: with Gravity -1 and steps of 0.02 the first drops are 0.02 and 0.04.
        node.setPosition(node.position() + kUp * Gravity * age +
                         direction * SpeedOverLifetime.evaluate(u) * speed);
        node.setLocalScale(glm::vec3(1.0f) * SizeOverLifetime.evaluate(u) * Size);
        // Computed from the age and not added up: a Rotation of 90 gives 45 degrees at age 0.5.
        node.setLocalRotation(math::angleAxis(Rotation * age, kForward));
        particle->color = ColorOverLifetime.evaluate(u);
        co_await waitForFixedStep();
    }
}

} // namespace casework
