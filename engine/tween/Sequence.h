// engine/tween/Sequence.h — a handle to a timeline of tweens, pauses and callbacks.
//
// Steps are placed on the sequence's own timeline while it is built (before its first update and
// before it is nested in another sequence; later changes are refused with a warning):
//   Append(t)          t starts when everything placed so far has ended
//   Join(t)            t starts together with the step placed last
//   Insert(at, t)      t starts at `at` seconds
//   AppendInterval(s)  a pause of s seconds at the end
//   PrependInterval(s) a pause of s seconds at the start (everything placed moves later)
//   AppendCallback(f)  f runs when the timeline reaches the end of what was placed so far
// A nested tween's delay delays it inside the sequence; its start value is taken when its step starts,
// so it follows whatever ran before it. Steps that start at the same moment run in the order they were
// placed, callbacks included. Callbacks run each time the playhead passes them going forward (once per
// loop; not on the way back of a yoyo). A step whose target was destroyed is skipped silently.
#pragma once

#include "engine/tween/Tween.h"

namespace engine {

class Sequence final : public Tween {
public:
    Sequence() = default;

    Sequence& Append(const Tween& tween);
    Sequence& Join(const Tween& tween);
    Sequence& Insert(float atSeconds, const Tween& tween);
    Sequence& Prepend(const Tween& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(TweenCallback callback);
    Sequence& InsertCallback(float atSeconds, TweenCallback callback);

    // The options of Tween, returning the sequence (SetEase and SetRelative do nothing on a sequence:
    // each step has its own).
    Sequence& SetDelay(float seconds) { Tween::SetDelay(seconds); return *this; }
    Sequence& SetLoops(int loops, LoopType type = LoopType::Restart) { Tween::SetLoops(loops, type); return *this; }
    Sequence& SetUpdate(bool unscaledTime) { Tween::SetUpdate(unscaledTime); return *this; }
    Sequence& SetTarget(Object* target) { Tween::SetTarget(target); return *this; }
    Sequence& SetId(int id) { Tween::SetId(id); return *this; }
    Sequence& OnComplete(TweenCallback callback) { Tween::OnComplete(std::move(callback)); return *this; }
    Sequence& OnUpdate(TweenCallback callback) { Tween::OnUpdate(std::move(callback)); return *this; }
    Sequence& OnKill(TweenCallback callback) { Tween::OnKill(std::move(callback)); return *this; }

private:
    friend class TweenSystem;
    using Tween::Tween;
};

}  // namespace engine
