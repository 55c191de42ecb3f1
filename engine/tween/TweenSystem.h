// engine/tween/TweenSystem.h — the tween service: value animations of transforms, UI and any value.
//
// Owns every tween and sequence of a world and advances them once per frame, after the frame's
// Update, timed routines and scheduled calls (its PostUpdate hook), each on scaled or unscaled time.
// Promises:
//   - A tween takes its start value when it starts: on its first update once its delay is over, or,
//     inside a sequence, when its step starts. It then moves from there to the end value over its
//     duration with its easing; the last update of a tween puts the exact end value.
//   - A zero-length tween completes on its first update.
//   - Kill() stops a tween where it is without its completion action; Kill(true) and Complete() jump
//     to the end and run it. Killing a sequence stops everything in it.
//   - A tween whose target (a Transform, or SetTarget's object) was destroyed ends silently, without
//     its completion action; inside a sequence such a step is skipped and the sequence goes on.
//   - Tweens created in a tween callback (completion, callback step) first move on the next frame.
//   - Handles (Tween, Sequence) are weak: inactive once the tween ended; calls on them are harmless.
//   - No allocation in steady state: tween slots are pooled and reused; callbacks keep captures of up
//     to 64 bytes (accessors of To: 32 bytes) inline.
//   - The default easing is Ease::OutQuad, as in most tween libraries; pass Ease::Linear for constant speed.
// Main thread only.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/tween/Ease.h"
#include "engine/tween/InlineFunction.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"

namespace engine {

class GameObject;
class Transform;

// How a rotation tween given Euler angles turns.
enum class RotateMode : uint8_t {
    Shortest = 0,  // along the shortest arc to the end rotation
    PerAxis = 1,   // each Euler angle moves from its current value to the given one (0 → 360 is a full turn)
};

// Accepts a Transform as a reference, a pointer or a Ref; a null one makes an inactive tween.
struct TweenTransform {
    TweenTransform(Transform& t) : transform(&t) {}
    TweenTransform(Transform* t) : transform(t) {}
    TweenTransform(const Ref<Transform>& t) : transform(t.get()) {}
    Transform* transform;
};

class TweenSystem final : public WorldService {
public:
    // The world's tween service, created on first use.
    static TweenSystem& Of(World& world);

    TweenSystem();
    ~TweenSystem() override;
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    // ---- transforms (the transform is the tween's target) ----
    // Durations in seconds (negative counts as 0); positions in world units; angles in degrees.
    Tween MoveTo(TweenTransform t, Vector3 position, float duration);  // world position
    Tween MoveXTo(TweenTransform t, float x, float duration);          // one world axis; the others stay free
    Tween MoveYTo(TweenTransform t, float y, float duration);
    Tween MoveZTo(TweenTransform t, float z, float duration);
    Tween LocalMoveTo(TweenTransform t, Vector3 localPosition, float duration);
    Tween LocalMoveXTo(TweenTransform t, float x, float duration);
    Tween LocalMoveYTo(TweenTransform t, float y, float duration);
    Tween LocalMoveZTo(TweenTransform t, float z, float duration);
    Tween RotateTo(TweenTransform t, Vector3 eulerAngles, float duration, RotateMode mode = RotateMode::Shortest);
    Tween LocalRotateTo(TweenTransform t, Vector3 eulerAngles, float duration, RotateMode mode = RotateMode::Shortest);
    Tween RotateTo(TweenTransform t, Quaternion rotation, float duration);       // shortest arc
    Tween LocalRotateTo(TweenTransform t, Quaternion rotation, float duration);
    // Turns the world rotation to look at a world point (the look rotation is taken at the start).
    Tween LookAt(TweenTransform t, Vector3 worldPoint, float duration, Vector3 up = Vector3::up());
    Tween ScaleTo(TweenTransform t, Vector3 localScale, float duration);
    Tween ScaleTo(TweenTransform t, float uniformScale, float duration);
    Tween ScaleXTo(TweenTransform t, float x, float duration);
    Tween ScaleYTo(TweenTransform t, float y, float duration);
    Tween ScaleZTo(TweenTransform t, float z, float duration);

    // ---- any value through a getter and a setter ----
    // `getter()` returns float, Vector2, Vector3, Color or Quaternion (slerped); `setter(value)` stores
    // it. `target` (may be null) is what KillTweensOf finds and whose destruction ends the tween.
    //     tweens.To(&image, [&image] { return image.fillAmount; },
    //               [&image](float v) { image.fillAmount = v; }, 1.0f, 3.5f);
    template <typename G, typename S, typename T = std::decay_t<std::invoke_result_t<G&>>>
    Tween To(Object* target, G getter, S setter, std::type_identity_t<T> endValue, float duration);

    // ---- sequences and plain calls ----
    engine::Sequence Sequence();
    // Runs `callback` after `delay` seconds (an empty sequence with a pause and a callback).
    Tween DelayedCall(float delay, TweenCallback callback, bool unscaledTime = false);

    // ---- by target ----
    // Kills every running tween whose target is `target` (sequences: their own target or that of any
    // step). complete=true completes them instead. Returns how many tweens or sequences ended.
    int KillTweensOf(const Object* target, bool complete = false);
    // The same for every tween whose target is `object` or one of its components (its Transform,
    // RectTransform, Image…).
    int KillTweensOn(const GameObject& object, bool complete = false);
    int KillTweensById(int id, bool complete = false);
    int KillAll(bool complete = false);
    bool IsTweening(const Object* target) const;

    // Running top-level tweens and sequences (nested steps not counted).
    int activeCount() const { return activeCount_; }
    // Pooled slots ever allocated (steady state: stops growing).
    size_t slotCapacity() const;

    // Advances every tween: scaled ones by `deltaTime`, unscaled ones by `unscaledDeltaTime`.
    void Update(float deltaTime, float unscaledDeltaTime);
    void PostUpdate(World& world, float dt) override;
    int order() const override { return 0; }  // before navigation (10) and animators (20)

    // Engine-internal: the kinds of values a slot animates.
    enum class ValueKind : uint8_t { Float, Vector2, Vector3, Color, Quaternion };
    using ValueGetter = InlineFunction<void(float*), 32>;
    using ValueSetter = InlineFunction<void(const float*), 32>;

private:
    friend class Tween;
    friend class engine::Sequence;
    struct Node;
    struct Cold;
    struct Block;
    enum class Property : uint8_t;
    static constexpr uint32_t kNone = 0xffffffffu;

    Node& node(uint32_t slot) const;
    Cold& cold(uint32_t slot) const;
    Node* Resolve(uint32_t slot, uint32_t generation) const;  // nullptr when the handle is stale
    uint32_t Allocate();
    Tween MakeHandle(uint32_t slot);
    Tween CreateTransformTween(Transform* t, Property property, int axis, const float* end, float duration);
    Tween CreateCustom(Object* target, ValueKind kind, const float* end, float duration, ValueGetter getter,
                       ValueSetter setter);

    // Handle operations.
    void SetTarget(Node& n, Object* target);
    void Kill(uint32_t slot, bool complete);
    void Complete(uint32_t slot);
    void SetPaused(uint32_t slot, bool paused);
    bool IsPlaying(uint32_t slot) const;
    enum class StepPlace : uint8_t { Append, Join, Insert, Prepend };
    bool CanBuild(Node& seq, const char* what) const;
    bool AddStep(uint32_t seq, const Tween& tween, StepPlace place, float at, const char* what);
    void Link(uint32_t seq, uint32_t child, bool atFront);
    void Shift(uint32_t seq, double seconds);
    void AddInterval(uint32_t seq, float seconds, bool prepend);
    void AddCallback(uint32_t seq, TweenCallback callback, bool insert, float at);

    // Playback (see TweenSystem.cpp).
    void AdvanceTop(uint32_t slot, double dt);
    bool Start(uint32_t slot);
    bool Advance(uint32_t slot, double from, double to, bool fresh);
    bool PlayForward(uint32_t seq, double a, double b, bool fresh);
    bool PlayBackward(uint32_t seq, double a, double b);
    bool RenderAt(uint32_t slot, double position);
    double FullLength(const Node& n, bool nested) const;
    bool Fire(uint32_t slot, int which);  // runs a callback; false when the playing tree died meanwhile
    bool RootAlive() const;
    bool Targets(const Node& n, const Object* target, const GameObject* object) const;
    void KillTree(uint32_t slot);
    void Release(uint32_t slot);
    void FlushReleases();
    template <typename Pred>
    int KillWhere(Pred pred, bool complete);

    std::shared_ptr<detail::TweenAnchor> anchor_;
    std::vector<std::unique_ptr<Block>> blocks_;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> pendingRelease_;
    struct Entry {
        uint32_t slot;
        uint32_t generation;
    };
    std::vector<Entry> active_;     // top-level tweens in creation order; stale entries dropped each update
    int activeCount_ = 0;
    int staleEntries_ = 0;          // entries of active_ that ended or were nested since the last compaction
    int depth_ = 0;                 // > 0 while updating or running callbacks: releases wait
    uint32_t root_ = kNone;         // the top-level tween being played, and its generation
    uint32_t rootGeneration_ = 0;
};

// ---- template implementation ----

namespace detail {
template <typename T>
constexpr TweenSystem::ValueKind TweenValueKind() {
    if constexpr (std::is_same_v<T, float>) return TweenSystem::ValueKind::Float;
    else if constexpr (std::is_same_v<T, Vector2>) return TweenSystem::ValueKind::Vector2;
    else if constexpr (std::is_same_v<T, Vector3>) return TweenSystem::ValueKind::Vector3;
    else if constexpr (std::is_same_v<T, Color>) return TweenSystem::ValueKind::Color;
    else if constexpr (std::is_same_v<T, Quaternion>) return TweenSystem::ValueKind::Quaternion;
    else static_assert(sizeof(T) == 0, "tweened values are float, Vector2, Vector3, Color or Quaternion");
}
}  // namespace detail

template <typename G, typename S, typename T>
Tween TweenSystem::To(Object* target, G getter, S setter, std::type_identity_t<T> endValue, float duration) {
    static_assert(std::is_invocable_v<S&, T>, "the setter takes the getter's value type");
    constexpr ValueKind kind = detail::TweenValueKind<T>();
    static_assert(sizeof(T) <= 4 * sizeof(float) && alignof(T) <= alignof(float));
    float end[4] = {};
    std::memcpy(end, &endValue, sizeof(T));
    return CreateCustom(
        target, kind, end, duration,
        ValueGetter([g = std::move(getter)](float* out) mutable {
            T v = g();
            std::memcpy(out, &v, sizeof(T));
        }),
        ValueSetter([s = std::move(setter)](const float* in) mutable {
            T v;
            std::memcpy(static_cast<void*>(&v), in, sizeof(T));
            s(v);
        }));
}

}  // namespace engine
