#pragma once
// UIParticleSystem: a small particle emitter among the UI widgets. Each particle is an image node under
// the emitter's node that flies out, falls under a gravity term and changes size, spin and colour over its
// life.
//
// Contract
// - Pool: every enabling builds Duration x EmissionsPerSecond (truncated; below 1 none) inactive "Particle"
//   image nodes under the emitter's node; every disabling destroys every child of that node (authored ones
//   too) and empties the pool. Nothing is created or destroyed in between: while playing, the emitter
//   only recycles its pool and allocates nothing.
// - Emission (CoPlay, one pass per fixed step, the first at once): a run lasts Duration seconds of step
//   time unless Looping. One emission per 1 / EmissionsPerSecond seconds of accumulated time (rate read
//   afresh each time; zero or below emits nothing). Slots come up from the end of the pool backwards,
//   starting with the second-to-last: L-2, L-3, ..., 0, L-1, ... A slot whose particle is still flying
//   drops that emission.
// - Flight (CoParticleFly, one pass per fixed step, the first at once): the particle starts at the
//   emitter's origin in a direction drawn within EmissionAngle around EmissionDirection at a speed drawn
//   from Speed. Each pass adds up x Gravity x age and direction x SpeedOverLifetime(age / Lifetime) x
//   speed to its world position (displacements per pass, not per second), and sets its scale, spin and
//   colour from the curves; it goes back to the pool (inactive) once its age reaches Lifetime.
// - Play does not test IsPlaying: a second Play during a run starts a second emission task beside the
//   first (Playtime restarts, the pool pointer is shared, the rate doubles). Stop ends all of them at their
//   next pass; particles in flight finish their lives.
// - The tasks belong to the emitter and stop when it is disabled.

#include "casework/engine/core/Asset.h"
#include "casework/engine/core/FrameTask.h"
#include "casework/engine/core/Ref.h"
#include "casework/engine/core/SceneScript.h"
#include "casework/engine/math/ColorGradient.h"
#include "casework/engine/math/Curve.h"
#include "casework/engine/ui/UiImage.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace casework {

class UIParticleSystem : public SceneScript {
    CASEWORK_TYPE(UIParticleSystem, SceneScript)

public:
    // Authored, in declaration order ----------------------------------------------------------------------
    const Sprite* Particle = nullptr; ///< picture of every particle
    float Duration = 5.0f;            ///< seconds of one run; also sizes the pool
    bool Looping = true;              ///< emit endlessly instead of stopping after Duration
    float Lifetime = 5.0f;            ///< seconds of one particle's life
    glm::vec2 Speed{2.0f, 10.0f};     ///< lowest (x) and highest (y) start speed, distance per fixed step
    float Size = 1.0f;                ///< factor on SizeOverLifetime
    float Rotation = 0.0f;            ///< spin, degrees per second of age
    bool PlayOnAwake = true;          ///< start emitting whenever enabled
    float Gravity = -9.81f;           ///< along the world's up axis; negative pulls down
    float EmissionsPerSecond = 10.0f; ///< emission rate; also sizes the pool
    glm::vec2 EmissionDirection{0.0f, 1.0f}; ///< central direction in the UI plane
    float EmissionAngle = 90.0f;             ///< full width of the cone of directions, degrees
    ColorGradient ColorOverLifetime;         ///< colour over normalised age
    Curve SizeOverLifetime;                  ///< size factor over normalised age
    Curve SpeedOverLifetime;                 ///< speed factor over normalised age

    // Runtime ----------------------------------------------------------------------------------------------
    bool IsPlaying = false;                 ///< an emission run is active; written only by the emitter
    float Playtime = 0.0f;                  ///< seconds since the current run began
    std::vector<Ref<UiImage>> ParticlePool; ///< the particle nodes of this enabling
    std::int32_t ParticlePoolPointer = 0;   ///< last slot handed out, counted from the end of the pool

    /// Sets IsPlaying and starts a new emission task (its first pass runs at once).
    void Play();
    /// Clears IsPlaying: every emission task ends at its next pass.
    void Stop();
    /// Changes the rate; running tasks use it from their next emission test. The pool keeps its size.
    void SetEmissionsPerSecond(float value);

    static void describe(TypeBuilder<UIParticleSystem>& t);

protected:
    void onEnable() override;
    void onDisable() override;

private:
    FrameTask CoPlay();
    FrameTask CoParticleFly(UiImage* particle);
    void buildPool();
    /// Hands out the next slot; starts its particle's flight when it is free.
    void emit();
};

} // namespace casework
