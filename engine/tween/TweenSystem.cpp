/*
 * Creates, plays and ends the tweens and sequences of a world, all kept as nodes in pooled blocks.
 * Update walks the top-level entries and hands each to AdvanceTop, which counts down the delay,
 * captures start values through Start and moves the playhead with Advance; that renders a tween or
 * recurses through a sequence's children. Ending goes through KillTree, which invalidates handles
 * at once, and FlushReleases, which recycles slots later. The shared state root_ and depth_ ties
 * these together: the first tells playback whether to stop, the second holds back recycling.
 */
#include "engine/tween/TweenSystem.h"
#include "engine/tween/TweenSystem_local.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace engine {

// Playback model. Every tween and sequence is a node in a pooled slot. A node's `position` runs over
// its whole span (every loop, delay excluded). A sequence plays its children on its own timeline:
// each child occupies [startInParent + delay, … + full length]; moving the playhead from a to b
// renders every child whose span the move touches, in placement order going forward and in reverse
// order going backward (so the earliest step's start value wins when a restart loop rewinds).
// Callbacks and renders can kill anything, including the tree being played, so every step that runs
// user code re-checks that the top-level node (root_) is still the one we started with, and slots of
// killed nodes are only released once no playback is on the stack (depth_ == 0).

namespace {
constexpr double kEpsilon = 1e-5;  // seconds: float frame times summed to a duration may fall short by this
// Selects the callback for Fire. The function of a Callback node is stored as its completion
// callback, so it is run with kFireComplete too.
constexpr int kFireComplete = 0, kFireUpdate = 1, kFireKill = 2;

// Negative, NaN and infinite times all become 0; NaN fails the `s > 0` test.
float SanitizeSeconds(float s) { return s > 0 && std::isfinite(s) ? s : 0; }

// A component maps to its game object and a game object to itself. Any other target, null
// included, gives null, so KillTweensOn can't match it through its owner.
const GameObject* OwnerOf(Object* target) {
    if (auto* c = dynamic_cast<Component*>(target)) return &c->gameObject();
    return dynamic_cast<GameObject*>(target);
}

int ValueCount(TweenSystem::ValueKind kind) {
    switch (kind) {
        case TweenSystem::ValueKind::Float: return 1;
        case TweenSystem::ValueKind::Vector2: return 2;
        case TweenSystem::ValueKind::Vector3: return 3;
        default: return 4;
    }
}
}  // namespace

// ---------------------------------------------------------------------------------------------------
// service

TweenSystem& TweenSystem::Of(World& world) {
    // The first call for a world creates the service; later calls find that one.
    if (auto* s = world.GetService<TweenSystem>()) return *s;
    return world.AddService(std::make_unique<TweenSystem>());
}

// Handles share this anchor instead of holding the system's address, so one write in the
// destructor disconnects them all.
TweenSystem::TweenSystem() : anchor_(std::make_shared<detail::TweenAnchor>()) { anchor_->system = this; }

// Handles outlive the system safely: they see a cleared anchor. No callback runs at teardown.
TweenSystem::~TweenSystem() { anchor_->system = nullptr; }

// A slot number is the block index times the block size plus the place in the block. Blocks are
// allocated one by one, so a Node reference stays valid when a callback creates tweens and blocks_
// grows.
size_t TweenSystem::slotCapacity() const { return blocks_.size() * kTweenBlockSize; }

TweenSystem::Node& TweenSystem::node(uint32_t slot) const { return blocks_[slot / kTweenBlockSize]->nodes[slot % kTweenBlockSize]; }

TweenSystem::Cold& TweenSystem::cold(uint32_t slot) const { return blocks_[slot / kTweenBlockSize]->cold[slot % kTweenBlockSize]; }

TweenSystem::Node* TweenSystem::Resolve(uint32_t slot, uint32_t generation) const {
    // The generation tells a reused slot from the tween that had it before: a handle made at
    // generation 4 stops matching once the kill raises the slot to 5, and the next tween there
    // gets handles with 5.
    if (slot >= slotCapacity()) return nullptr;
    Node& n = node(slot);
    return n.alive && n.generation == generation ? &n : nullptr;
}

uint32_t TweenSystem::Allocate() {
    if (free_.empty()) {
        auto base = static_cast<uint32_t>(slotCapacity());
        blocks_.push_back(std::make_unique<Block>());
        free_.reserve(free_.size() + kTweenBlockSize);
        // Pushed in descending order, so that popping from the back hands out the lowest slot of
        // the new block first.
        for (uint32_t i = kTweenBlockSize; i-- > 0;) free_.push_back(base + i);
        // Room for one entry per slot is set aside now, so that ending a tween does not normally
        // have to allocate.
        pendingRelease_.reserve(slotCapacity());
        active_.reserve(slotCapacity());
    }
    uint32_t slot = free_.back();
    free_.pop_back();
    Node& n = node(slot);
    // The generation must survive the reset. Starting again from the default could make an old
    // handle match the new tween.
    uint32_t generation = n.generation;
    n = Node{};
    n.generation = generation;
    n.alive = true;
    return slot;
}

Tween TweenSystem::MakeHandle(uint32_t slot) { return Tween(anchor_, slot, node(slot).generation); }

// ---------------------------------------------------------------------------------------------------
// creation

Tween TweenSystem::CreateTransformTween(Transform* t, Property property, int axis, const float* end, float duration) {
    if (!t) return {};
    uint32_t slot = Allocate();
    Node& n = node(slot);
    n.kind = TweenNodeKind::Tween;
    n.property = property;
    n.axis = static_cast<uint8_t>(axis);
    // This fixes how many floats are captured and blended. An axis property uses just element 0,
    // with `axis` picking the component, while LookAt counts as a quaternion although `end` holds
    // a point until Start runs.
    switch (property) {
        case Property::PositionAxis:
        case Property::LocalPositionAxis:
        case Property::LocalScaleAxis: n.valueKind = ValueKind::Float; break;
        case Property::Rotation:
        case Property::LocalRotation:
        case Property::LookAt: n.valueKind = ValueKind::Quaternion; break;
        default: n.valueKind = ValueKind::Vector3; break;
    }
    // Four floats are copied whatever the kind, so `end` must point to at least four; the Fill
    // helpers below write all four.
    std::copy(end, end + 4, n.end);
    n.duration = SanitizeSeconds(duration);
    n.target = Ref<Object>(static_cast<Object*>(t));
    n.hasTarget = true;
    n.targetObject = &t->gameObject();
    // The generation is stored with the slot so that an entry left behind by a killed tween is
    // recognised even after its slot has been reused.
    active_.push_back({slot, n.generation});
    ++activeCount_;
    return MakeHandle(slot);
}

// The target is optional here. Without one hasTarget stays false, and the tween runs until it
// finishes or is killed; with one, its destruction ends the tween.
Tween TweenSystem::CreateCustom(Object* target, ValueKind kind, const float* end, float duration, ValueGetter getter,
                                ValueSetter setter) {
    uint32_t slot = Allocate();
    Node& n = node(slot);
    n.kind = TweenNodeKind::Tween;
    n.property = Property::Custom;
    n.valueKind = kind;
    std::copy(end, end + 4, n.end);
    n.duration = SanitizeSeconds(duration);
    if (target) {
        n.target = Ref<Object>(target);
        n.hasTarget = true;
        n.targetObject = OwnerOf(target);
    }
    Cold& c = cold(slot);
    c.get = std::move(getter);
    c.set = std::move(setter);
    active_.push_back({slot, n.generation});
    ++activeCount_;
    return MakeHandle(slot);
}

static void Fill3(float* out, Vector3 v) { out[0] = v.x; out[1] = v.y; out[2] = v.z; out[3] = 0; }
static void Fill1(float* out, float v) { out[0] = v; out[1] = out[2] = out[3] = 0; }
// Stored as x, y, z, w, the order in which Start and RenderAt rebuild the quaternion.
static void FillQ(float* out, Quaternion q) { out[0] = q.x; out[1] = q.y; out[2] = q.z; out[3] = q.w; }

#define FOAM_TWEEN_V3(Name, Prop)                                                      \
    Tween TweenSystem::Name(TweenTransform t, Vector3 value, float duration) {         \
        float e[4];                                                                    \
        Fill3(e, value);                                                               \
        return CreateTransformTween(t.transform, Property::Prop, 0, e, duration);      \
    }
// The single value goes into element 0 and Axis says which component of the vector it drives.
#define FOAM_TWEEN_AXIS(Name, Prop, Axis)                                              \
    Tween TweenSystem::Name(TweenTransform t, float value, float duration) {           \
        float e[4];                                                                    \
        Fill1(e, value);                                                               \
        return CreateTransformTween(t.transform, Property::Prop, Axis, e, duration);   \
    }
FOAM_TWEEN_V3(MoveTo, Position)
FOAM_TWEEN_V3(LocalMoveTo, LocalPosition)
FOAM_TWEEN_V3(ScaleTo, LocalScale)
FOAM_TWEEN_AXIS(MoveXTo, PositionAxis, 0)
FOAM_TWEEN_AXIS(MoveYTo, PositionAxis, 1)
FOAM_TWEEN_AXIS(MoveZTo, PositionAxis, 2)
FOAM_TWEEN_AXIS(LocalMoveXTo, LocalPositionAxis, 0)
FOAM_TWEEN_AXIS(LocalMoveYTo, LocalPositionAxis, 1)
FOAM_TWEEN_AXIS(LocalMoveZTo, LocalPositionAxis, 2)
FOAM_TWEEN_AXIS(ScaleXTo, LocalScaleAxis, 0)
FOAM_TWEEN_AXIS(ScaleYTo, LocalScaleAxis, 1)
FOAM_TWEEN_AXIS(ScaleZTo, LocalScaleAxis, 2)
#undef FOAM_TWEEN_V3
#undef FOAM_TWEEN_AXIS

Tween TweenSystem::ScaleTo(TweenTransform t, float uniformScale, float duration) {
    return ScaleTo(t, Vector3(uniformScale, uniformScale, uniformScale), duration);
}

Tween TweenSystem::RotateTo(TweenTransform t, Vector3 eulerAngles, float duration, RotateMode mode) {
    float e[4];
    // PerAxis blends the three angles as plain numbers, while the other path takes the shorter
    // arc. Going from 0 to 270 degrees about Y turns 270 degrees per axis, but 90 degrees the
    // other way as a quaternion.
    if (mode == RotateMode::PerAxis) {
        Fill3(e, eulerAngles);
        return CreateTransformTween(t.transform, Property::RotationEuler, 0, e, duration);
    }
    FillQ(e, Quaternion::Euler(eulerAngles));
    return CreateTransformTween(t.transform, Property::Rotation, 0, e, duration);
}

Tween TweenSystem::LocalRotateTo(TweenTransform t, Vector3 eulerAngles, float duration, RotateMode mode) {
    float e[4];
    if (mode == RotateMode::PerAxis) {
        Fill3(e, eulerAngles);
        return CreateTransformTween(t.transform, Property::LocalRotationEuler, 0, e, duration);
    }
    FillQ(e, Quaternion::Euler(eulerAngles));
    return CreateTransformTween(t.transform, Property::LocalRotation, 0, e, duration);
}

Tween TweenSystem::RotateTo(TweenTransform t, Quaternion rotation, float duration) {
    float e[4];
    FillQ(e, rotation.normalized());
    return CreateTransformTween(t.transform, Property::Rotation, 0, e, duration);
}

Tween TweenSystem::LocalRotateTo(TweenTransform t, Quaternion rotation, float duration) {
    float e[4];
    FillQ(e, rotation.normalized());
    return CreateTransformTween(t.transform, Property::LocalRotation, 0, e, duration);
}

Tween TweenSystem::LookAt(TweenTransform t, Vector3 worldPoint, float duration, Vector3 up) {
    float e[4];
    Fill3(e, worldPoint);
    // The point is stored as it is and turned into a rotation in Start, so the direction is
    // measured from where the transform stands when the tween begins, not when it was created.
    Tween tween = CreateTransformTween(t.transform, Property::LookAt, 0, e, duration);
    if (Node* n = Resolve(tween.slot_, tween.generation_)) Fill3(n->change, up);  // the up vector waits in `change`
    return tween;
}

// The return type needs its namespace because this method's name hides the class inside
// TweenSystem.
engine::Sequence TweenSystem::Sequence() {
    uint32_t slot = Allocate();
    Node& n = node(slot);
    n.kind = TweenNodeKind::Sequence;
    active_.push_back({slot, n.generation});
    ++activeCount_;
    return engine::Sequence(anchor_, slot, n.generation);
}

Tween TweenSystem::DelayedCall(float delay, TweenCallback callback, bool unscaledTime) {
    // The wait is a pause on the timeline, not a tween delay. A delay of 0.5 gives a sequence of
    // length 0.5 with the callback at its end; a delay of 0 gives length 0, and the callback runs
    // in the first update that plays it.
    engine::Sequence s = Sequence();
    s.AppendInterval(delay).AppendCallback(std::move(callback)).SetUpdate(unscaledTime);
    return s;
}


// ---------------------------------------------------------------------------------------------------
// playback

bool TweenSystem::RootAlive() const { return root_ == kNone || node(root_).generation == rootGeneration_; }

// Captures the start values and works out `change`, once per node; later loops reuse them. Returns
// false when the target has been destroyed. `started` is set before that check, so a step with a
// lost target isn't started again.
bool TweenSystem::Start(uint32_t slot) {
    Node& n = node(slot);
    n.started = true;
    if (n.kind != TweenNodeKind::Tween) return true;
    Object* target = n.target.get();
    if (n.hasTarget && !target) return false;
    // Transform properties always target their Transform.
    Transform* t = n.property == Property::Custom ? nullptr : static_cast<Transform*>(target);
    switch (n.property) {
        case Property::Position: Fill3(n.start, t->position()); break;
        case Property::LocalPosition: Fill3(n.start, t->localPosition()); break;
        case Property::PositionAxis: Fill1(n.start, t->position()[n.axis]); break;
        case Property::LocalPositionAxis: Fill1(n.start, t->localPosition()[n.axis]); break;
        case Property::Rotation: FillQ(n.start, t->rotation()); break;
        case Property::LocalRotation: FillQ(n.start, t->localRotation()); break;
        case Property::RotationEuler: Fill3(n.start, t->eulerAngles()); break;
        case Property::LocalRotationEuler: Fill3(n.start, t->localEulerAngles()); break;
        case Property::LookAt: {
            FillQ(n.start, t->rotation());
            Vector3 point(n.end[0], n.end[1], n.end[2]);
            Vector3 up(n.change[0], n.change[1], n.change[2]);
            Vector3 dir = point - t->position();
            // Looking at the point it stands on: keep the current rotation.
            FillQ(n.end, dir.sqrMagnitude() < 1e-10f ? t->rotation() : Quaternion::LookRotation(dir, up));
            break;
        }
        case Property::LocalScale: Fill3(n.start, t->localScale()); break;
        case Property::LocalScaleAxis: Fill1(n.start, t->localScale()[n.axis]); break;
        case Property::Custom: {
            Cold& c = cold(slot);
            if (c.get) c.get(n.start);
            break;
        }
        case Property::None: break;
    }
    int count = ValueCount(n.valueKind);
    if (n.valueKind == ValueKind::Quaternion) {
        Quaternion a = Quaternion(n.start[0], n.start[1], n.start[2], n.start[3]).normalized();
        Quaternion b(n.end[0], n.end[1], n.end[2], n.end[3]);
        // A relative turn multiplies the start rotation by the given one. LookAt is left out
        // because its end was just computed as an absolute rotation.
        if (n.relative && n.property != Property::LookAt) b = a * b;
        b = b.normalized();
        // The slerp's angle is fixed for the whole tween: keep it (and the shorter of the two
        // equivalent end quaternions) so each frame costs two sines. change = {angle, 1 / sin(angle)};
        // a zero second value means "nearly the same rotation: lerp".
        float dot = Quaternion::Dot(a, b);
        // q and -q are the same rotation, so flipping the sign when the dot product is negative
        // picks the shorter way round.
        if (dot < 0) {
            b = {-b.x, -b.y, -b.z, -b.w};
            dot = -dot;
        }
        FillQ(n.start, a);
        FillQ(n.end, b);
        // Close to a dot product of 1 the sine of the angle nears 0 and its inverse would blow up.
        // The limit 0.9995 corresponds to a turn of about 3.6 degrees.
        if (dot > 0.9995f) {
            n.change[0] = n.change[1] = 0;
        } else {
            float theta = std::acos(std::min(dot, 1.0f));
            n.change[0] = theta;
            n.change[1] = 1 / std::sin(theta);
        }
    } else {
        for (int i = 0; i < count; ++i) {
            // The end is changed in place, so this must happen just once. Start 5 with a relative
            // end of 2 gives end 7 and change 2.
            if (n.relative) n.end[i] += n.start[i];
            n.change[i] = n.end[i] - n.start[i];
        }
    }
    return true;
}

// Puts the value of `position` (over the node's whole span) into the target. False when the target is gone.
bool TweenSystem::RenderAt(uint32_t slot, double position) {
    Node& n = node(slot);
    Object* target = n.target.get();
    if (n.hasTarget && !target) return false;
    const double d = n.duration;
    int k = 0;
    double t = 1;
    if (d > 0) {
        // With a duration of 2 and 3 loops, position 5 is cycle 2 at t = 0.5. Position 6 would be
        // cycle 3, so it is pulled back to cycle 2 with t = 1, which shows the end of the last
        // cycle rather than the start of a fourth.
        double cycles = std::floor(position / d);
        if (n.loops > 0 && cycles >= n.loops) cycles = n.loops - 1;
        if (cycles < 0) cycles = 0;
        k = cycles > INT_MAX / 2 ? INT_MAX / 2 : static_cast<int>(cycles);
        t = std::clamp((position - cycles * d) / d, 0.0, 1.0);
    } else if (n.loops > 0) {
        // Without a duration t stays 1 and the node jumps to the end of its last cycle. For a yoyo
        // with 2 loops that is k = 1, which the next step turns into t = 0, the start value.
        k = n.loops - 1;
    }
    // Mirrored before easing, so the way back retraces the same curve in reverse.
    if (n.loopType == LoopType::Yoyo && (k & 1)) t = 1 - t;
    const float e = t >= 1 ? 1.0f : (t <= 0 ? 0.0f : EvaluateEase(n.ease, static_cast<float>(t), n.overshoot, n.period));

    float v[4];
    if (n.valueKind == ValueKind::Quaternion) {
        Quaternion a(n.start[0], n.start[1], n.start[2], n.start[3]);
        Quaternion b(n.end[0], n.end[1], n.end[2], n.end[3]);
        if (e == 1) {
            FillQ(v, b);
        } else if (e == 0) {
            FillQ(v, a);
        } else if (n.change[1] == 0) {
            FillQ(v, Quaternion::Normalize({a.x + (b.x - a.x) * e, a.y + (b.y - a.y) * e, a.z + (b.z - a.z) * e,
                                            a.w + (b.w - a.w) * e}));
        } else {
            // Unclamped slerp: overshooting curves (OutBack) turn past the end and come back.
            const float theta = n.change[0], inv = n.change[1];
            const float wa = std::sin((1 - e) * theta) * inv, wb = std::sin(e * theta) * inv;
            FillQ(v, {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
        }
    } else {
        // Each finished cycle adds one whole change: from 0 to 10 in cycle 2 at half progress
        // gives 5 + 20 = 25.
        const float inc = n.loopType == LoopType::Incremental ? static_cast<float>(k) : 0.0f;
        const int count = ValueCount(n.valueKind);
        for (int i = 0; i < count; ++i) {
            // The ends are put exactly, not recomputed as start + change.
            float base = e == 1 ? n.end[i] : (e == 0 ? n.start[i] : n.start[i] + n.change[i] * e);
            v[i] = inc != 0 ? base + n.change[i] * inc : base;
        }
    }

    // A custom tween may target any Object, so the cast is made just for the built-in properties.
    Transform* tr = n.property == Property::Custom ? nullptr : static_cast<Transform*>(target);
    switch (n.property) {
        case Property::Position: tr->SetPosition({v[0], v[1], v[2]}); break;
        case Property::LocalPosition: tr->SetLocalPosition({v[0], v[1], v[2]}); break;
        case Property::PositionAxis: {
            // The current vector is read again each frame and one component replaced, so tweens on
            // different axes of the same transform can run side by side.
            Vector3 p = tr->position();
            p[n.axis] = v[0];
            tr->SetPosition(p);
            break;
        }
        case Property::LocalPositionAxis: {
            Vector3 p = tr->localPosition();
            p[n.axis] = v[0];
            tr->SetLocalPosition(p);
            break;
        }
        case Property::Rotation:
        case Property::LookAt: tr->SetRotation({v[0], v[1], v[2], v[3]}); break;
        case Property::LocalRotation: tr->SetLocalRotation({v[0], v[1], v[2], v[3]}); break;
        case Property::RotationEuler: tr->SetRotation(Quaternion::Euler(v[0], v[1], v[2])); break;
        case Property::LocalRotationEuler: tr->SetLocalRotation(Quaternion::Euler(v[0], v[1], v[2])); break;
        case Property::LocalScale: tr->SetLocalScale({v[0], v[1], v[2]}); break;
        case Property::LocalScaleAxis: {
            Vector3 s = tr->localScale();
            s[n.axis] = v[0];
            tr->SetLocalScale(s);
            break;
        }
        case Property::Custom: {
            Cold& c = cold(slot);
            if (c.set) c.set(v);
            break;
        }
        case Property::None: break;
    }
    return true;
}

// Runs one of the slot's callbacks, if set, and returns whether the top-level node being played is
// still alive. On false the callers must unwind at once without going on to further steps.
bool TweenSystem::Fire(uint32_t slot, int which) {
    Cold& c = cold(slot);
    TweenCallback& stored = which == kFireComplete ? c.onComplete : (which == kFireUpdate ? c.onUpdate : c.onKill);
    if (!stored) return RootAlive();
    const uint32_t generation = node(slot).generation;
    // Called from a local copy: the callback may replace its own slot's callbacks or kill the tween.
    TweenCallback fn = std::move(stored);
    // While depth_ is above 0 no slot is recycled, so the node and cold references stay usable
    // after the call.
    ++depth_;
    fn();
    --depth_;
    // Put back for later loops, unless the tween was killed meanwhile or the callback installed a
    // successor, which must not be overwritten.
    if (node(slot).generation == generation && !stored) stored = std::move(fn);
    return RootAlive();
}

static double CycleCount(int32_t loops, bool nested) {
    // An endless step would keep its sequence from ending, so when nested it counts as one cycle.
    if (loops < 0) return nested ? 1.0 : std::numeric_limits<double>::infinity();
    return loops;
}

double TweenSystem::FullLength(const Node& n, bool nested) const {
    if (n.kind == TweenNodeKind::Callback) return 0;
    double cycles = CycleCount(n.loops, nested);
    // The delay is not included. The test for a positive duration also avoids 0 times infinity,
    // which would be NaN for an endless tween without length.
    return n.duration > 0 ? n.duration * cycles : 0;
}

// Moves a node's playhead from `from` to `to` (both within its span). `fresh`: the node is entered
// from before its start, so what sits exactly at its start runs too.
bool TweenSystem::Advance(uint32_t slot, double from, double to, bool fresh) {
    Node& n = node(slot);
    if (n.kind == TweenNodeKind::Tween) {
        // A plain tween depends on `to` alone, as its value is computed from the position and not
        // from the step taken.
        if (!RenderAt(slot, to)) return true;  // target gone: a silent step
        return !n.hasOnUpdate || Fire(slot, kFireUpdate);
    }
    if (n.kind != TweenNodeKind::Sequence) return true;
    const double d = n.duration;
    bool ok = true;
    // A sequence without length plays its contents once, at time 0, when it is entered.
    if (d <= 0) {
        if (fresh || to > from) ok = PlayForward(slot, 0, 0, true);
    } else if (to >= from) {
        const double lastCycle = n.loops < 0 ? std::numeric_limits<double>::infinity() : n.loops - 1.0;
        // Rounding up and taking 1 off makes a position on a cycle boundary belong to the cycle
        // that just ended. With d = 2, `to` = 4 gives cycle 1, played up to its end; the rewind
        // into cycle 2 waits for the next move beyond 4.
        double k0 = fresh ? 0 : std::clamp(std::ceil(from / d) - 1, 0.0, lastCycle);
        double k1 = std::clamp(std::ceil(to / d) - 1, 0.0, lastCycle);
        for (double k = k0; ok && k <= k1; ++k) {
            double a = k == k0 ? std::clamp(from - k * d, 0.0, d) : 0.0;
            double b = k == k1 ? std::clamp(to - k * d, 0.0, d) : d;
            bool odd = std::fmod(k, 2.0) == 1.0;
            if (n.loopType == LoopType::Yoyo && odd) {
                // On an odd yoyo cycle local time runs down: with d = 2, going from 0.5 to 1 in
                // the cycle moves the children from 1.5 to 1.
                ok = PlayBackward(slot, d - a, d - b);
            } else {
                if (k > k0) ok = PlayBackward(slot, d, 0);  // restart: rewind to the start values
                // Later cycles count as entered afresh, so callbacks placed at time 0 run again.
                if (ok) ok = PlayForward(slot, a, b, k == k0 ? fresh : true);
            }
        }
    } else {
        // Played backwards by a yoyo parent: within one cycle.
        ok = PlayBackward(slot, std::clamp(from, 0.0, d), std::clamp(to, 0.0, d));
    }
    return ok && (!n.hasOnUpdate || Fire(slot, kFireUpdate));
}

// Moves the children from a to b and returns false as soon as a callback has killed the tree.
// Steps are visited in list order, which is placement order and need not be time order.
bool TweenSystem::PlayForward(uint32_t seq, double a, double b, bool fresh) {
    for (uint32_t c = node(seq).firstChild; c != kNone; c = node(c).next) {
        Node& ch = node(c);
        const double s = ch.startInParent + ch.delay;
        if (ch.kind == TweenNodeKind::Callback) {
            // The move covers times after a up to and including b, and a itself just when fresh. A
            // callback at 1 therefore runs on the move from 0.5 to 1 and not again on the one from
            // 1 to 1.5.
            if (b >= s && (fresh || a < s) && !Fire(c, kFireComplete)) return false;
            continue;
        }
        const double len = FullLength(ch, true);
        const double e = s + len;
        // Skips children not reached yet and those already finished before this move.
        if (b < s || !(fresh || a < e)) continue;
        // Taken before Start, which sets `started`.
        const bool childFresh = fresh || a < s || !ch.started;
        if (!ch.started) Start(c);
        // Converts to the child's own time: a child at 1 with length 2 goes from 0 to 0.5 when the
        // playhead moves from 0.5 to 1.5.
        const double ca = std::clamp(a - s, 0.0, len), cb = std::clamp(b - s, 0.0, len);
        if (!Advance(c, ca, cb, childFresh)) return false;
        const bool targetGone = ch.hasTarget && !ch.target.get();
        // Completion runs on the move that reaches the end, not on later ones. childFresh covers
        // children without length, for which ca < len can't be true.
        if (cb >= len && (ca < len || childFresh) && !targetGone && !Fire(c, kFireComplete)) return false;
    }
    return true;
}

bool TweenSystem::PlayBackward(uint32_t seq, double a, double b) {
    for (uint32_t c = node(seq).lastChild; c != kNone; c = node(c).prev) {
        Node& ch = node(c);
        // Children that never started have no start values to return to, and callbacks don't run
        // backwards.
        if (ch.kind == TweenNodeKind::Callback || !ch.started) continue;
        const double s = ch.startInParent + ch.delay;
        const double len = FullLength(ch, true);
        if (a <= s || b >= s + len) continue;
        if (!Advance(c, std::clamp(a - s, 0.0, len), std::clamp(b - s, 0.0, len), false)) return false;
    }
    return true;
}

// Plays one top-level node for dt seconds. root_ and its generation are recorded first, because
// RootAlive compares against them after each callback below.
void TweenSystem::AdvanceTop(uint32_t slot, double dt) {
    Node& n = node(slot);
    root_ = slot;
    rootGeneration_ = n.generation;
    if (n.hasTarget && !n.target.get()) {  // destroyed target: end without completing
        KillTree(slot);
        return;
    }
    if (!n.delayDone) {
        n.delayElapsed += dt;
        if (n.delayElapsed < n.delay - kEpsilon) return;
        // Time beyond the delay is played at once: with a delay of 0.5 and 0.53 elapsed, 0.03
        // seconds go to the tween. The maximum covers a total accepted slightly early.
        dt = std::max(0.0, n.delayElapsed - n.delay);
        n.delayDone = true;
    }
    // Must be read before Start, which sets `started`.
    const bool fresh = !n.started;
    if (fresh && !Start(slot)) {
        KillTree(slot);
        return;
    }
    const double full = FullLength(n, false);
    const double from = n.position;
    double to = from + dt;
    // An endless tween has infinite length, so this is never true for it. Otherwise the position
    // snaps to the full length, so that steps and callbacks placed at the very end are reached.
    const bool finishing = to >= full - kEpsilon;
    if (finishing) to = full;
    n.position = to;
    if (!Advance(slot, from, to, fresh)) return;
    // If the completion callback already killed the tween, Fire returns false and nothing is left
    // to do. Otherwise the kill callback follows the completion callback.
    if (finishing && Fire(slot, kFireComplete)) KillTree(slot);
}

void TweenSystem::Update(float deltaTime, float unscaledDeltaTime) {
    ++depth_;
    const uint32_t savedRoot = root_, savedGeneration = rootGeneration_;
    const double scaled = std::max(0.0f, deltaTime), unscaled = std::max(0.0f, unscaledDeltaTime);
    const size_t count = active_.size();  // tweens created during this pass wait for the next one
    for (size_t i = 0; i < count; ++i) {
        // A copy, since a callback may create tweens and make active_ move its storage.
        const Entry e = active_[i];
        Node& n = node(e.slot);
        // Skips entries whose tween was killed and those that a sequence has taken over since.
        if (n.generation != e.generation || n.parent != kNone) continue;
        if (n.paused) {
            if (n.hasTarget && !n.target.get()) KillTree(e.slot);  // paused or not, it ends with its target
            continue;
        }
        AdvanceTop(e.slot, n.unscaled ? unscaled : scaled);
    }
    root_ = savedRoot;
    rootGeneration_ = savedGeneration;
    if (staleEntries_ > 0) {
        // Dropped in one sweep after the pass, so indices don't shift during the loop; the
        // remaining entries keep their order.
        active_.erase(std::remove_if(active_.begin(), active_.end(),
                                     [this](const Entry& e) {
                                         const Node& n = node(e.slot);
                                         return n.generation != e.generation || n.parent != kNone;
                                     }),
                      active_.end());
        staleEntries_ = 0;
    }
    --depth_;
    // Must come after depth_ is lowered, as it returns at once while playback is on the stack.
    FlushReleases();
}

void TweenSystem::PostUpdate(World& world, float dt) { Update(dt, world.time().unscaledDeltaTime); }

// ---------------------------------------------------------------------------------------------------
// ending

void TweenSystem::KillTree(uint32_t slot) {
    Node& n = node(slot);
    // Makes a second kill harmless, for example when a kill callback ends its own tween.
    if (!n.alive) return;
    n.alive = false;
    ++n.generation;  // every handle to it reads inactive from here on
    const bool top = n.parent == kNone;
    // Steps of a sequence left these counts when they were placed, so just the top node adjusts
    // them.
    if (top) {
        --activeCount_;
        ++staleEntries_;
    }
    ++depth_;
    // Children go first, so their kill callbacks run before the sequence's own. Their links stay
    // intact until Release, which walks them again, and so only the top slot is queued.
    for (uint32_t c = n.firstChild; c != kNone; c = node(c).next) KillTree(c);
    Fire(slot, kFireKill);
    --depth_;
    if (top) pendingRelease_.push_back(slot);
    FlushReleases();
}

void TweenSystem::Release(uint32_t slot) {
    Node& n = node(slot);
    for (uint32_t c = n.firstChild; c != kNone;) {
        // Read first, because Release clears the child's links.
        uint32_t next = node(c).next;
        Release(c);
        c = next;
    }
    Cold& c = cold(slot);
    c.onComplete.reset();
    c.onUpdate.reset();
    c.onKill.reset();
    c.get.reset();
    c.set.reset();
    n.target.reset();
    n.kind = TweenNodeKind::Free;
    n.alive = false;
    n.firstChild = n.lastChild = n.next = n.prev = n.parent = kNone;
    // Last on purpose: the resets above can run destructors of captured objects, and a tween
    // created there must not get this half-cleared slot.
    free_.push_back(slot);
}

void TweenSystem::FlushReleases() {
    if (depth_ > 0) return;
    // Releasing destroys captured state, which may in turn kill tweens; loop until nothing is left.
    while (!pendingRelease_.empty()) {
        uint32_t slot = pendingRelease_.back();
        pendingRelease_.pop_back();
        // A kill made by a destructor then just queues its slot for this loop instead of recursing
        // into another flush.
        ++depth_;
        Release(slot);
        --depth_;
    }
}

void TweenSystem::Kill(uint32_t slot, bool complete) {
    Node& n = node(slot);
    if (n.parent != kNone) {
        LogWarning("Tween: Kill on a step of a sequence is ignored; kill the sequence");
        return;
    }
    if (complete) {
        Complete(slot);
        return;
    }
    KillTree(slot);
}

void TweenSystem::Complete(uint32_t slot) {
    Node& n = node(slot);
    if (n.parent != kNone) {
        LogWarning("Tween: Complete on a step of a sequence is ignored; complete the sequence");
        return;
    }
    ++depth_;
    // Complete may be called from another tween's callback. The outer playback checks its own root
    // after that callback, so the pair is saved here and put back at the end.
    const uint32_t savedRoot = root_, savedGeneration = rootGeneration_;
    root_ = slot;
    rootGeneration_ = n.generation;
    n.delayDone = true;
    const bool fresh = !n.started;
    if ((n.hasTarget && !n.target.get()) || (fresh && !Start(slot))) {
        KillTree(slot);
    } else {
        if (n.loops < 0) {
            // Endless: finish the current cycle.
            const double d = n.duration;
            // With a duration of 2 and position 5 this gives 3 loops, so the end is at 6. The
            // small epsilon term keeps a position that fell just short of a boundary from counting
            // as the earlier cycle.
            n.loops = d > 0 ? std::max(1, static_cast<int>(std::floor(n.position / d + kEpsilon / d)) + 1) : 1;
        }
        const double from = n.position, full = FullLength(n, false);
        n.position = full;
        // Either call returns false when a callback already killed the tween, and then it must not
        // be killed again here.
        if (Advance(slot, from, full, fresh) && Fire(slot, kFireComplete)) KillTree(slot);
    }
    root_ = savedRoot;
    rootGeneration_ = savedGeneration;
    --depth_;
    FlushReleases();
}

bool TweenSystem::Targets(const Node& n, const Object* target, const GameObject* object) const {
    // A destroyed target reads as null and matches nothing. The children are searched as well, so
    // one matching step selects its whole sequence.
    if (const Object* t = n.target.get()) {
        if (target && t == target) return true;
        if (object && n.targetObject == object) return true;
    }
    for (uint32_t c = n.firstChild; c != kNone; c = node(c).next)
        if (Targets(node(c), target, object)) return true;
    return false;
}

template <typename Pred>
int TweenSystem::KillWhere(Pred pred, bool complete) {
    ++depth_;
    int count = 0;
    // The size is fixed up front, so tweens created by callbacks during the sweep are left
    // running. Raising depth_ above also keeps killed slots from being reused before the loop
    // ends.
    const size_t size = active_.size();
    for (size_t i = 0; i < size; ++i) {
        const Entry e = active_[i];
        Node& n = node(e.slot);
        if (n.generation != e.generation || !n.alive || n.parent != kNone || !pred(n)) continue;
        ++count;
        if (complete) Complete(e.slot);
        else KillTree(e.slot);
    }
    --depth_;
    FlushReleases();
    return count;
}

int TweenSystem::KillTweensOf(const Object* target, bool complete) {
    if (!target) return 0;
    return KillWhere([&](const Node& n) { return Targets(n, target, nullptr); }, complete);
}

int TweenSystem::KillTweensOn(const GameObject& object, bool complete) {
    return KillWhere([&](const Node& n) { return Targets(n, &object, &object); }, complete);
}

int TweenSystem::KillTweensById(int id, bool complete) {
    // hasId is needed because 0 is a valid id; without it, tweens that were never given one could
    // match.
    return KillWhere([&](const Node& n) { return n.hasId && n.id == id; }, complete);
}

int TweenSystem::KillAll(bool complete) {
    return KillWhere([](const Node&) { return true; }, complete);
}

bool TweenSystem::IsTweening(const Object* target) const {
    if (!target) return false;
    for (const Entry& e : active_) {
        const Node& n = node(e.slot);
        // Stale entries stay in the list until the next Update, so the same checks are needed
        // here. Paused and delayed tweens count as tweening.
        if (n.generation == e.generation && n.alive && n.parent == kNone && Targets(n, target, nullptr)) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------
// handle operations

void TweenSystem::SetTarget(Node& n, Object* target) {
    // Start and RenderAt cast the target of such a tween to Transform without a check, so another
    // kind of object must not get in.
    if (n.kind == TweenNodeKind::Tween && n.property != Property::Custom) {
        LogWarning("Tween: SetTarget on a transform tween is ignored (its target is its transform)");
        return;
    }
    n.target = Ref<Object>(target);
    // Passing null removes the target, and the tween no longer ends with any object.
    n.hasTarget = target != nullptr;
    n.targetObject = OwnerOf(target);
}

void TweenSystem::SetPaused(uint32_t slot, bool paused) {
    Node& n = node(slot);
    if (n.parent != kNone) {
        LogWarning("Tween: Pause/Play on a step of a sequence is ignored; pause the sequence");
        return;
    }
    n.paused = paused;
}

bool TweenSystem::IsPlaying(uint32_t slot) const {
    // The pause flag is kept on the top-level node, so a step climbs to its outermost sequence for
    // the answer.
    const Node* n = &node(slot);
    while (n->parent != kNone) n = &node(n->parent);
    return !n->paused;
}

bool TweenSystem::CanBuild(Node& seq, const char* what) const {
    // Time spent in the delay already counts as started. A nested sequence is closed too, because
    // its parent has used its length to place later steps.
    if (seq.parent != kNone || seq.started || seq.delayElapsed > 0) {
        LogWarning("Sequence: {} after the sequence started or was nested is ignored", what);
        return false;
    }
    return true;
}

// Inserts into the doubly linked list of children: forward playback follows `next`, backward
// playback `prev`. The child must not be in a list yet.
void TweenSystem::Link(uint32_t seqSlot, uint32_t child, bool atFront) {
    Node& seq = node(seqSlot);
    Node& ch = node(child);
    ch.parent = seqSlot;
    if (atFront) {
        ch.next = seq.firstChild;
        ch.prev = kNone;
        if (seq.firstChild != kNone) node(seq.firstChild).prev = child;
        else seq.lastChild = child;
        seq.firstChild = child;
    } else {
        ch.prev = seq.lastChild;
        ch.next = kNone;
        if (seq.lastChild != kNone) node(seq.lastChild).next = child;
        else seq.firstChild = child;
        seq.lastChild = child;
    }
}

void TweenSystem::Shift(uint32_t seqSlot, double seconds) {
    Node& seq = node(seqSlot);
    for (uint32_t c = seq.firstChild; c != kNone; c = node(c).next) node(c).startInParent += seconds;
    // Moves along with the steps, so a Join after a prepended pause still lines up with the same
    // step.
    seq.lastStart += seconds;
    seq.duration = static_cast<float>(seq.duration + seconds);
}

bool TweenSystem::AddStep(uint32_t seqSlot, const Tween& tween, StepPlace place, float at, const char* what) {
    Node& seq = node(seqSlot);
    if (!CanBuild(seq, what)) return false;
    // A handle from another system is refused, as its slot number would mean a different node
    // here.
    Node* t = tween.system() == this ? Resolve(tween.slot_, tween.generation_) : nullptr;
    if (!t) {
        LogWarning("Sequence: {} of an inactive tween is ignored", what);
        return false;
    }
    // Together with CanBuild this keeps the nesting a tree: once A is inside B, putting B into A
    // fails because A has a parent.
    if (t == &seq || t->parent != kNone || t->started || t->delayElapsed > 0) {
        LogWarning("Sequence: {} of a tween that is already playing or placed is ignored", what);
        return false;
    }
    // It leaves the top-level list: from now on its sequence plays it. Endless loops inside a
    // sequence would never let the sequence end: such a step plays one cycle.
    if (t->loops < 0) t->loops = 1;
    --activeCount_;
    ++staleEntries_;
    // The delay takes up room on the timeline. On a sequence of length 1, appending a tween of 2
    // seconds with a delay of 0.5 starts it at 1 and makes the length 3.5.
    const double length = t->delay + FullLength(*t, true);
    double start = 0;
    switch (place) {
        case StepPlace::Append: start = seq.duration; break;
        case StepPlace::Join: start = seq.lastStart; break;
        case StepPlace::Insert: start = SanitizeSeconds(at); break;
        // Everything placed moves back first, leaving room for the new step at 0.
        case StepPlace::Prepend: Shift(seqSlot, length); break;
    }
    t->startInParent = start;
    Link(seqSlot, tween.slot_, place == StepPlace::Prepend);
    seq.lastStart = start;
    seq.duration = static_cast<float>(std::max<double>(seq.duration, start + length));
    return true;
}

void TweenSystem::AddInterval(uint32_t seqSlot, float seconds, bool prepend) {
    Node& seq = node(seqSlot);
    if (!CanBuild(seq, prepend ? "PrependInterval" : "AppendInterval")) return;
    seconds = SanitizeSeconds(seconds);
    if (prepend) {
        Shift(seqSlot, seconds);
    } else {
        // A pause counts as the step placed last: on a length of 2, a pause of 1 sets lastStart to
        // 2, so a following Join starts with the pause and not after it.
        seq.lastStart = seq.duration;
        seq.duration += seconds;
    }
}

void TweenSystem::AddCallback(uint32_t seqSlot, TweenCallback callback, bool insert, float at) {
    if (!CanBuild(node(seqSlot), insert ? "InsertCallback" : "AppendCallback")) return;
    uint32_t slot = Allocate();
    Node& seq = node(seqSlot);
    Node& n = node(slot);
    n.kind = TweenNodeKind::Callback;
    n.started = true;
    // Inserting past the end stretches the sequence: at 3 on a length of 2, the length becomes 3
    // below.
    n.startInParent = insert ? SanitizeSeconds(at) : seq.duration;
    cold(slot).onComplete = std::move(callback);
    // Linked at the back whatever its time, so among steps with the same start it runs after those
    // placed earlier.
    Link(seqSlot, slot, false);
    seq.lastStart = n.startInParent;
    seq.duration = static_cast<float>(std::max<double>(seq.duration, n.startInParent));
}

}  // namespace engine
