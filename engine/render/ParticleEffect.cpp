/*
 * Simulates particles on the CPU. Play, Stop and Clear act on the whole hierarchy below the
 * object, while each effect keeps its own particles, cycle time and random state. Simulate
 * advances one effect: it moves existing particles first, then emits new ones through Spawn, and
 * reports when the effect has just died out. The caller passes that on to ApplyStopAction.
 */
#include "engine/render/ParticleEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/render/RenderAssets.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/RenderService.h"

namespace engine {

template <typename Fn>
void ParticleEffect::ForSelfAndChildren(Fn fn) {
    // Includes effects on inactive children, as their state should be right once they are shown.
    std::vector<ParticleEffect*> all = gameObject().GetComponentsInChildren<ParticleEffect>(true);
    for (ParticleEffect* e : all) fn(*e);
}

void ParticleEffect::Play() {
    ForSelfAndChildren([](ParticleEffect& e) { e.PlaySelf(); });
}

void ParticleEffect::Stop() {
    ForSelfAndChildren([](ParticleEffect& e) { e.StopSelf(); });
}

void ParticleEffect::Clear() {
    ForSelfAndChildren([](ParticleEffect& e) { e.particles_.clear(); });
}

void ParticleEffect::PlaySelf() {
    if (playing_ && !finished_) return;  // already running: keeps its cycle, as a second Play does nothing
    playing_ = true;
    finished_ = false;
    burstDone_ = false;
    cycleTime_ = 0;
    emitCarry_ = 0;
    // A per-effect sequence (not the world's random): drawing effects never changes game randomness.
    rng_ = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this) >> 4) * 2654435761u + 12345u;
}

// Ends emission only. Particles already out live on in Advance, and the finished flag lets
// PlaySelf start again.
void ParticleEffect::StopSelf() {
    playing_ = false;
    finished_ = true;
}

void ParticleEffect::Emit(int count) {
    for (int i = 0; i < count; ++i) Spawn();
}

float ParticleEffect::Random01() {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // Uses 24 bits because a float holds integers of that size exactly. Both 0 and 1 can occur.
    return static_cast<float>(rng_ & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

void ParticleEffect::Spawn() {
    const int cap = std::clamp(maxParticles, 1, 10000);
    if (static_cast<int>(particles_.size()) >= cap) return;
    const float rnd = Mathf::Clamp01(randomness);
    // Scales a value by up to the given randomness either way: 0.5 turns a speed of 4 into
    // something between 2 and 6.
    auto vary = [&](float v) { return v * (1.0f + rnd * (Random01() * 2 - 1)); };

    // Direction inside a cone around +Y: uniform in the cap's solid angle.
    float cosMax = std::cos(Mathf::Clamp(spreadAngle, 0.0f, 180.0f) * Mathf::Deg2Rad);
    // Picking the cosine evenly, not the angle, spreads directions evenly over the sphere, as
    // equal heights cut bands of equal area. A spread of 0 gives straight up, 180 the full sphere.
    float cosT = 1 - Random01() * (1 - cosMax);
    float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
    float phi = Random01() * 2 * Mathf::PI;
    Vector3 dir{sinT * std::cos(phi), cosT, sinT * std::sin(phi)};
    // The square root keeps the disc evenly filled, because area grows with the radius squared: a
    // random 0.25 lands at half the radius, which encloses a quarter of the area.
    float r = shapeRadius * std::sqrt(Random01());
    float a = Random01() * 2 * Mathf::PI;
    Vector3 offset{r * std::cos(a), 0, r * std::sin(a)};

    Particle p;
    // World-space particles take the transform as it is at birth. Advance does not apply it again,
    // so they stay behind when the object moves.
    if (worldSpace) {
        const Transform& t = transform();
        p.position = t.TransformPoint(offset);
        p.velocity = t.TransformDirection(dir) * vary(startSpeed);
    } else {
        p.position = offset;
        p.velocity = dir * vary(startSpeed);
    }
    p.lifetime = std::max(0.01f, vary(startLifetime));
    p.size = std::max(0.0f, vary(startSize));
    p.rotation = Random01() * 360;
    p.spin = (Random01() * 2 - 1) * 90;
    particles_.push_back(p);
}

bool ParticleEffect::Simulate(float dt) {
    if (dt > 0) Advance(dt);
    const bool alive = IsAlive();
    // True only on the step where the effect goes from alive to not alive, so the end is reported
    // once per run. This is checked even when dt is 0.
    const bool finished = wasAlive_ && !alive;
    wasAlive_ = alive;
    return finished;
}

void ParticleEffect::ApplyStopAction() {
    if (stopAction == ParticleStopAction::Disable) gameObject().SetActive(false);
    else if (stopAction == ParticleStopAction::Destroy) world().Destroy(&gameObject());
}

void ParticleEffect::Advance(float dt) {
    // Age and move what is out.
    const Vector3 gravity = Vector3{0, -9.81f, 0} * gravityModifier;
    // Exponential decay makes drag independent of the step size: two half steps slow a particle by
    // the same factor as one full step.
    const float keep = drag > 0 ? std::exp(-drag * dt) : 1.0f;
    size_t alive = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
        p.rotation += p.spin * dt;
        // Survivors are packed to the front in their old order. The write position never passes
        // the read position, so no unread particle is overwritten.
        particles_[alive++] = p;
    }
    particles_.resize(alive);

    if (!playing_ || finished_) {
        // A finished one-shot effect stops counting as playing once its last particle is gone.
        if (playing_ && particles_.empty()) playing_ = false;
        return;
    }
    // The minimum guarantees progress below; a looping cycle of length 0 would take steps of 0 and
    // never end.
    const float cycle = std::max(duration, 0.01f);
    if (!burstDone_) {
        Emit(std::max(burstCount, 0));
        burstDone_ = true;
    }
    float remaining = dt;
    while (remaining > 0 && !finished_) {
        // A long step is split at the cycle's end. With duration 1, cycle time 0.9 and dt 0.3, a
        // looping effect runs 0.1, emits its burst, then runs 0.2.
        float step = std::min(remaining, cycle - cycleTime_);
        emitCarry_ += std::max(emissionRate, 0.0f) * step;
        // Fractions carry over to later steps. At 10 per second and dt 0.016 each step adds 0.16,
        // so the seventh reaches 1.12, emits one particle and keeps 0.12.
        int n = static_cast<int>(emitCarry_);
        emitCarry_ -= static_cast<float>(n);
        Emit(n);
        cycleTime_ += step;
        remaining -= step;
        // The tolerance absorbs rounding in the summed steps, which could otherwise leave a sliver
        // of the cycle over.
        if (cycleTime_ >= cycle - 1e-6f) {
            if (loop) {
                cycleTime_ = 0;
                Emit(std::max(burstCount, 0));
            } else {
                finished_ = true;
            }
        }
    }
}

void ParticleEffect::OnEnable() {
    RenderService::Of(world()).AddParticles(*this);
    if (playOnAwake) PlaySelf();
}

void ParticleEffect::OnDisable() {
    if (auto* s = world().GetService<RenderService>()) s->RemoveParticles(*this);
    particles_.clear();
    playing_ = false;
    finished_ = false;
    // Cleared so that an effect enabled again does not report the end of its earlier run.
    wasAlive_ = false;
}

FOAM_REFLECT(ParticleEffect, playOnAwake, loop, duration, emissionRate, burstCount, startLifetime, startSpeed,
             startSize, endSizeScale, startColor, endColor, randomness, spreadAngle, shapeRadius, gravityModifier,
             drag, maxParticles, worldSpace, additive, stopAction, texture)
FOAM_METHODS(ParticleEffect, Play, Stop, Clear)

}  // namespace engine
