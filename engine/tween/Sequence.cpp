/*
 * Builds a sequence's timeline by forwarding each placement call to the TweenSystem that owns the
 * sequence. Every method first resolves the handle, then passes its slot with a placement kind or
 * flag, and returns the same handle so calls chain. The system decides whether the step is
 * accepted and logs a refusal, so the chain goes on either way.
 */
#include "engine/tween/Sequence.h"

#include "engine/tween/TweenSystem.h"
#include "engine/tween/TweenSystem_local.h"

namespace engine {


// Makes the calling method return early when the system is gone or the generation no longer
// matches. A callback passed to such a call is destroyed without running.
#define FOAM_SEQUENCE_RESOLVE()                                                               \
    TweenSystem* sys = system();                                                              \
    TweenSystem::Node* n = sys ? sys->Resolve(slot_, generation_) : nullptr;                  \
    if (!n) return *this;                                                                     \
    (void)n

Sequence& Sequence::Append(const Tween& tween) {
    FOAM_SEQUENCE_RESOLVE();
    // The 0 is a filler, as the time is read just for Insert; the string names the call in
    // warnings.
    sys->AddStep(slot_, tween, TweenSystem::StepPlace::Append, 0, "Append");
    return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
    FOAM_SEQUENCE_RESOLVE();
    sys->AddStep(slot_, tween, TweenSystem::StepPlace::Join, 0, "Join");
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, const Tween& tween) {
    FOAM_SEQUENCE_RESOLVE();
    sys->AddStep(slot_, tween, TweenSystem::StepPlace::Insert, atSeconds, "Insert");
    return *this;
}

Sequence& Sequence::Prepend(const Tween& tween) {
    FOAM_SEQUENCE_RESOLVE();
    sys->AddStep(slot_, tween, TweenSystem::StepPlace::Prepend, 0, "Prepend");
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    FOAM_SEQUENCE_RESOLVE();
    sys->AddInterval(slot_, seconds, false);
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    FOAM_SEQUENCE_RESOLVE();
    sys->AddInterval(slot_, seconds, true);
    return *this;
}

Sequence& Sequence::AppendCallback(TweenCallback callback) {
    FOAM_SEQUENCE_RESOLVE();
    sys->AddCallback(slot_, std::move(callback), false, 0);
    return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, TweenCallback callback) {
    FOAM_SEQUENCE_RESOLVE();
    sys->AddCallback(slot_, std::move(callback), true, atSeconds);
    return *this;
}

}  // namespace engine
