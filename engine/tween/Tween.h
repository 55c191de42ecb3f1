// engine/tween/Tween.h — a weak handle to a running tween or sequence of a TweenSystem.
//
// Handles are small values: copy them, keep them in fields, compare them. A handle never keeps its
// tween alive: once the tween has finished or was killed (or its world is gone) it reads inactive,
// and every call on it does nothing. Options return the handle so calls chain:
//
//     tweens.ScaleTo(t, popped, 0.16f).SetEase(Ease::OutQuad).OnComplete([] { ... });
//
// The chain returns the handle it was called on by reference: store a copy (`Tween t = …;`), never a
// reference. SetDelay and SetRelative only take effect when set before the tween starts, which is on
// its first update once the delay is over; the other options apply at any time. A tween nested in a
// sequence is played by its sequence: Kill, Complete, Pause and Play on it are refused (use the
// sequence), and its SetUpdate is the sequence's.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/tween/Ease.h"
#include "engine/tween/InlineFunction.h"

namespace engine {

class Object;
class TweenSystem;

enum class LoopType : uint8_t {
    Restart = 0,      // each cycle starts again from the start value
    Yoyo = 1,         // every other cycle plays backwards
    Incremental = 2,  // each cycle continues from where the last ended (not for sequences or quaternions)
};

namespace detail {
struct TweenAnchor {
    TweenSystem* system = nullptr;  // cleared when the system dies
};
}  // namespace detail

class Tween {
public:
    Tween() = default;

    // Still running (or waiting for its delay, or paused), nested ones included.
    bool IsActive() const;
    // Active and not paused (a tween in its delay is playing).
    bool IsPlaying() const;
    // Seconds of one cycle (sequences: their length), or with every loop and the delay excluded;
    // endless loops give infinity. 0 for an inactive handle.
    float Duration(bool includeLoops = true) const;
    // Seconds played since the tween started, delay excluded. 0 for an inactive handle.
    float Elapsed() const;

    // ---- options ----
    // Back curves take `overshoot`; Elastic curves take it as the amplitude, with `period`. Sequences
    // ignore easing (each step has its own).
    Tween& SetEase(Ease ease, float overshoot = kDefaultOvershoot, float period = kDefaultElasticPeriod);
    Tween& SetDelay(float seconds);                           // negative counts as 0
    // -1 (any negative): endless (inside a sequence: one cycle); 0 counts as 1.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetUpdate(bool unscaledTime);                      // true: plays on unscaled time (ignores timeScale)
    Tween& SetRelative(bool relative = true);                 // the end value is added to the start value
    // For KillTweensOf, and the tween ends silently when the target is destroyed. A sequence of pauses
    // and callbacks that calls into a component should target it, so it cannot outlive it. Transform
    // tweens keep their transform as target (refused with a warning).
    Tween& SetTarget(Object* target);
    Tween& SetId(int id);                                     // for KillTweensById
    Tween& OnComplete(TweenCallback callback);                // when it reaches its end (not when killed)
    Tween& OnUpdate(TweenCallback callback);                  // after each update that moved it
    Tween& OnKill(TweenCallback callback);                    // when it goes away for any reason

    // ---- control ----
    // Stops where it is. complete=true first jumps to the end and runs the completion action.
    void Kill(bool complete = false);
    // Jumps to the end (a sequence runs its remaining steps and callbacks), completes and goes away.
    // An endless tween ends at the end of its current cycle.
    void Complete();
    void Pause();
    void Play();

    bool operator==(const Tween& o) const { return system() == o.system() && slot_ == o.slot_ && generation_ == o.generation_; }

protected:
    friend class TweenSystem;
    Tween(std::shared_ptr<detail::TweenAnchor> anchor, uint32_t slot, uint32_t generation)
        : anchor_(std::move(anchor)), slot_(slot), generation_(generation) {}
    TweenSystem* system() const { return anchor_ ? anchor_->system : nullptr; }

    std::shared_ptr<detail::TweenAnchor> anchor_;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace engine
