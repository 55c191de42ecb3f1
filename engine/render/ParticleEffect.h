// engine/render/ParticleEffect.h — a simple billboard particle emitter (dust, sparks, hit puffs).
//
// Particles leave a small disc around the object along its +Y axis within `spreadAngle` degrees
// (180: every direction) and live `startLifetime` seconds, their colour and size blending from the
// start values to the end values. Play / Stop / Clear act on this effect and every effect below it in
// the hierarchy. Simulation runs in scaled time after LateUpdate; drawing is one instanced batch for all
// particles of a texture.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EnumValues.h"
#include "engine/core/Math.h"
#include "engine/draw/Texture.h"

namespace engine {

// What happens to the effect's object once it has stopped and its last particle is gone.
enum class ParticleStopAction : uint8_t { None, Disable, Destroy };
FOAM_ENUM_VALUES(ParticleStopAction, None, Disable, Destroy)

class ParticleEffect final : public Behaviour {
public:
    struct Particle {
        Vector3 position;  // world space (or local space when !worldSpace)
        Vector3 velocity;
        float age = 0;
        float lifetime = 1;
        float size = 1;
        float rotation = 0;  // degrees
        float spin = 0;      // degrees per second
    };

    void Play();
    // Stops emitting; particles already out live on. isPlaying() is false from here.
    void Stop();
    // Removes every particle at once (emission state unchanged).
    void Clear();
    void Emit(int count);
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && !finished_; }
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    // Advances by dt seconds (called by the RenderService; public for tests and previews). Returns true
    // when the effect has just finished (stopped and empty): the caller then applies `stopAction`.
    bool Simulate(float dt);
    void ApplyStopAction();

    bool playOnAwake = true;      // starts whenever the object becomes active
    bool loop = true;
    float duration = 1;           // seconds of one emission cycle
    float emissionRate = 20;      // particles per second while emitting
    int burstCount = 0;           // particles at the start of each cycle
    float startLifetime = 1;      // seconds
    float startSpeed = 2;         // units per second
    float startSize = 0.3f;       // world units (diameter)
    float endSizeScale = 1.5f;    // size multiplier at the end of life
    Color startColor = Color::white();
    Color endColor{1, 1, 1, 0};
    float randomness = 0.3f;      // 0..1 variation of lifetime, speed and size
    float spreadAngle = 25;       // degrees from +Y
    float shapeRadius = 0.1f;     // emission disc radius
    float gravityModifier = 0;    // × 9.81 units/s² downwards
    float drag = 0;               // velocity loss per second (0..)
    int maxParticles = 200;       // [Limit: 1..10000]
    bool worldSpace = true;       // particles stay where they were emitted when the object moves
    bool additive = false;        // bright glow blending instead of alpha blending
    ParticleStopAction stopAction = ParticleStopAction::None;  // Destroy suits fire-and-forget hit effects
    std::shared_ptr<Texture> texture;  // nullptr: a soft round dot

    int registryIndex = -1;  // engine-internal

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Advance(float dt);
    void PlaySelf();
    void StopSelf();
    void Spawn();
    float Random01();
    template <typename Fn>
    void ForSelfAndChildren(Fn fn);

    std::vector<Particle> particles_;
    float cycleTime_ = 0;
    float emitCarry_ = 0;
    bool playing_ = false;
    bool finished_ = false;
    bool burstDone_ = false;
    bool wasAlive_ = false;
    uint32_t rng_ = 0x9E3779B9u;
};

}  // namespace engine
