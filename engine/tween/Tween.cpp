/*
 * Implements the tween handle: options write straight into the pooled node, while control calls go
 * through the TweenSystem. Each method looks its node up again by slot and generation, so no node
 * pointer is held between calls. Callbacks live in the separate cold record of the same slot.
 */
#include "engine/tween/Tween.h"

#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/TweenSystem_local.h"

namespace engine {

// Handle methods resolve the slot and generation first; a stale handle does nothing.
#define FOAM_TWEEN_RESOLVE(ret)                                                  \
    TweenSystem* sys = system();                                                 \
    TweenSystem::Node* n = sys ? sys->Resolve(slot_, generation_) : nullptr;     \
    if (!n) return ret

bool Tween::IsActive() const {
    TweenSystem* sys = system();
    return sys && sys->Resolve(slot_, generation_) != nullptr;
}

bool Tween::IsPlaying() const {
    FOAM_TWEEN_RESOLVE(false);
    return sys->IsPlaying(slot_);
}

float Tween::Duration(bool includeLoops) const {
    FOAM_TWEEN_RESOLVE(0.0f);
    // The cast keeps infinity for an endless top-level tween; n->duration is one cycle.
    return includeLoops ? static_cast<float>(sys->FullLength(*n, false)) : n->duration;
}

float Tween::Elapsed() const {
    FOAM_TWEEN_RESOLVE(0.0f);
    return static_cast<float>(n->position);
}

Tween& Tween::SetEase(Ease ease, float overshoot, float period) {
    FOAM_TWEEN_RESOLVE(*this);
    n->ease = ease;
    // NaN or infinity would spread into every rendered value, so such input falls back to the
    // defaults.
    n->overshoot = std::isfinite(overshoot) ? overshoot : kDefaultOvershoot;
    n->period = period > 0 && std::isfinite(period) ? period : kDefaultElasticPeriod;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    FOAM_TWEEN_RESOLVE(*this);
    n->delay = seconds > 0 && std::isfinite(seconds) ? seconds : 0;
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    FOAM_TWEEN_RESOLVE(*this);
    // Stored loops are -1 or at least 1: -3 becomes -1, 0 becomes 1 and 5 stays 5. RenderAt relies
    // on this when it takes loops - 1 as the last cycle.
    n->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    if (n->loops < 0 && n->parent != TweenSystem::kNone) n->loops = 1;  // a step of a sequence plays one cycle
    n->loopType = type;
    return *this;
}

Tween& Tween::SetUpdate(bool unscaledTime) {
    FOAM_TWEEN_RESOLVE(*this);
    n->unscaled = unscaledTime;
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    FOAM_TWEEN_RESOLVE(*this);
    // Starting a tween already folds the start value into its end value, so a later change of the
    // flag is dropped.
    if (!n->started) n->relative = relative;
    return *this;
}

Tween& Tween::SetTarget(Object* target) {
    FOAM_TWEEN_RESOLVE(*this);
    sys->SetTarget(*n, target);
    return *this;
}

Tween& Tween::SetId(int id) {
    FOAM_TWEEN_RESOLVE(*this);
    n->id = id;
    n->hasId = true;
    return *this;
}

Tween& Tween::OnComplete(TweenCallback callback) {
    FOAM_TWEEN_RESOLVE(*this);
    sys->cold(slot_).onComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnUpdate(TweenCallback callback) {
    FOAM_TWEEN_RESOLVE(*this);
    // Read the flag before the move below, which leaves `callback` empty. Advance tests this flag
    // on the node and so skips the cold record when there is no update callback.
    n->hasOnUpdate = static_cast<bool>(callback);
    sys->cold(slot_).onUpdate = std::move(callback);
    return *this;
}

Tween& Tween::OnKill(TweenCallback callback) {
    FOAM_TWEEN_RESOLVE(*this);
    sys->cold(slot_).onKill = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete) {
    FOAM_TWEEN_RESOLVE();
    (void)n;
    sys->Kill(slot_, complete);
}

void Tween::Complete() {
    FOAM_TWEEN_RESOLVE();
    (void)n;
    sys->Complete(slot_);
}

void Tween::Pause() {
    FOAM_TWEEN_RESOLVE();
    (void)n;
    sys->SetPaused(slot_, true);
}

void Tween::Play() {
    FOAM_TWEEN_RESOLVE();
    (void)n;
    sys->SetPaused(slot_, false);
}

}  // namespace engine
