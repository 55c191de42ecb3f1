/*
 * Plays a controller's state machine and turns it into joint rotations. Parameters set by game
 * code are stored as floats; Advance moves each layer's state times, queues clip events, tests
 * transitions and delivers the events last. The pose is not computed there: changes raise a
 * version number, and currentPose samples the layers again only when that number has moved. Entry
 * points call Bind before they use parameters or layers, so a newly assigned controller takes
 * effect on the next call.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimatorSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

bool AnimatorStateInfo::IsName(std::string_view name) const {
    int h = AnimatorStringToHash(name);
    return h == shortNameHash || h == fullPathHash;
}

bool AnimatorStateInfo::IsTag(std::string_view tag) const { return AnimatorStringToHash(tag) == tagHash; }

// Linear search by name. The pointer refers into `joints`, so it must not be kept across a
// rebinding, which rebuilds that list; a joint that is not in the pose gives null.
const Quaternion* AnimatorPose::Find(std::string_view joint) const {
    for (auto& j : joints)
        if (j.joint == joint) return &j.localRotation;
    return nullptr;
}

Animator::Animator() { AnimatorController::RegisterLoader(); }
Animator::~Animator() = default;

void Animator::OnEnable() {
    // The flag keeps the animator from being added to the system twice, and lets OnDisable undo
    // only a registration that was made.
    if (!registered_) {
        AnimatorSystem::Of(world()).Add(*this);
        registered_ = true;
    }
}

void Animator::OnDisable() {
    if (registered_) {
        // The system is looked up and checked for null, so disabling also works in a world that
        // has no such service.
        if (auto* s = world().GetService<AnimatorSystem>()) s->Remove(*this);
        registered_ = false;
    }
}

// ---- binding -----------------------------------------------------------------------------------------

bool Animator::Bind() const {
    // The usual path: the controller is unchanged, so this costs one pointer comparison. With no
    // controller on either side `graph_` is null and the result is false.
    if (runtimeAnimatorController == bound_) return graph_ != nullptr;
    // Holds the old controller until the function returns, so `graph_` still points at a live
    // graph when it is compared below.
    auto previous = bound_;
    bound_ = runtimeAnimatorController;
    ++poseVersion_;
    if (!bound_) {
        graph_ = nullptr;
        layers_.clear();
        params_.clear();
        pose_.joints.clear();
        return false;
    }
    const AnimatorGraph* g = &bound_->graph();
    // Joint names come from the controller, not from the graph, so the pose is rebuilt even when
    // the state machine is shared with the previous controller.
    pose_.joints.clear();
    for (auto& j : bound_->joints()) pose_.joints.push_back({j, Quaternion::identity()});
    if (g == graph_) return true;  // an override of the same state machine: states and parameters stay
    graph_ = g;
    const_cast<Animator*>(this)->Reset();
    return true;
}

// Puts parameters and layers back to the graph's defaults; Bind calls it when the graph changes.
// Play positions and running fades are lost, and both arrays are resized to match the graph, which
// the unchecked indexing elsewhere relies on.
void Animator::Reset() {
    params_.assign(graph_->parameters.size(), {});
    for (size_t i = 0; i < params_.size(); ++i) {
        const auto& p = graph_->parameters[i];
        float d = p.defaultFloat;
        // Each default is brought into the form the setters store: an Int of 2.7 becomes 2, a Bool
        // of 5 becomes 1. A Trigger starts unset whatever its default says.
        if (p.type == AnimatorParameterType::Int) d = std::trunc(d);
        if (p.type == AnimatorParameterType::Bool || p.type == AnimatorParameterType::Trigger) d = d != 0 ? 1.0f : 0.0f;
        if (p.type == AnimatorParameterType::Trigger) d = 0;
        params_[i].value = d;
    }
    layers_.assign(graph_->layers.size(), {});
    for (size_t i = 0; i < layers_.size(); ++i) {
        layers_[i].current.state = graph_->layers[i].defaultState;
        layers_[i].weight = graph_->layers[i].weight;
    }
    // Warnings already given concerned the old graph; the same id may be wrong in a new way here.
    warnedParams_.clear();
}

// ---- parameters --------------------------------------------------------------------------------------

static const char* TypeName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float: return "float";
        case AnimatorParameterType::Int: return "int";
        case AnimatorParameterType::Bool: return "bool";
        case AnimatorParameterType::Trigger: return "trigger";
    }
    return "?";
}

// The gate for typed parameter access: binds, looks up the id and checks the type. It returns an
// index into `params_`, or -1 after logging, so callers need only test the sign. `op` serves the
// log text alone.
int Animator::Param(int id, AnimatorParameterType type, const char* op) const {
    if (!Bind()) {
        if (!warnedNoController_) {
            warnedNoController_ = true;
            LogWarning("Animator on '{}': {} with no controller assigned", World::PathOf(gameObject()), op);
        }
        return -1;
    }
    int i = graph_->FindParameter(id);
    if (i >= 0 && graph_->parameters[static_cast<size_t>(i)].type == type) return i;
    // Warn once per id: game code sets parameters every frame.
    if (std::find(warnedParams_.begin(), warnedParams_.end(), id) == warnedParams_.end()) {
        warnedParams_.push_back(id);
        if (i < 0)
            LogWarning("Animator on '{}': {}: no parameter with id {} in the controller", World::PathOf(gameObject()),
                       op, id);
        else
            LogWarning("Animator on '{}': {}: parameter '{}' is a {}", World::PathOf(gameObject()), op,
                       graph_->parameters[static_cast<size_t>(i)].name,
                       TypeName(graph_->parameters[static_cast<size_t>(i)].type));
    }
    return -1;
}

void Animator::SetFloat(int id, float value) {
    int i = Param(id, AnimatorParameterType::Float, "SetFloat");
    // NaN and infinity are dropped and the old value stays, since they would spread into blend
    // weights and state lengths.
    if (i >= 0 && std::isfinite(value)) params_[static_cast<size_t>(i)].value = value;
}

void Animator::SetFloat(int id, float value, float dampTime, float deltaTime) {
    int i = Param(id, AnimatorParameterType::Float, "SetFloat");
    if (i < 0 || !std::isfinite(value)) return;
    ParamValue& p = params_[static_cast<size_t>(i)];
    // No damping time means jump to the target at once. With damping but no elapsed time the value
    // stays as it is, because there is nothing to integrate over.
    if (dampTime <= 0 || deltaTime <= 0) {
        if (dampTime <= 0) p.value = value;
        return;
    }
    // The velocity is kept per parameter between calls, so repeated calls form one smooth approach
    // to the target.
    p.value = Mathf::SmoothDamp(p.value, value, p.dampVelocity, dampTime, deltaTime);
}

void Animator::SetBool(int id, bool value) {
    int i = Param(id, AnimatorParameterType::Bool, "SetBool");
    if (i >= 0) params_[static_cast<size_t>(i)].value = value ? 1.0f : 0.0f;
}

void Animator::SetInteger(int id, int value) {
    int i = Param(id, AnimatorParameterType::Int, "SetInteger");
    // All types share float storage; whole numbers up to 16777216 in magnitude are held exactly.
    if (i >= 0) params_[static_cast<size_t>(i)].value = static_cast<float>(value);
}

void Animator::SetTrigger(int id) {
    int i = Param(id, AnimatorParameterType::Trigger, "SetTrigger");
    // Stays set until a transition that tests it fires, or until ResetTrigger or a new graph
    // clears it.
    if (i >= 0) params_[static_cast<size_t>(i)].value = 1;
}

void Animator::ResetTrigger(int id) {
    int i = Param(id, AnimatorParameterType::Trigger, "ResetTrigger");
    if (i >= 0) params_[static_cast<size_t>(i)].value = 0;
}

float Animator::GetFloat(int id) const {
    int i = Param(id, AnimatorParameterType::Float, "GetFloat");
    return i >= 0 ? params_[static_cast<size_t>(i)].value : 0.0f;
}

bool Animator::GetBool(int id) const {
    if (!Bind()) return false;
    int i = graph_->FindParameter(id);  // bools and triggers both read as flags
    // Triggers are answered here because Param would reject them as not being bools and log a
    // warning.
    if (i >= 0 && graph_->parameters[static_cast<size_t>(i)].type == AnimatorParameterType::Trigger)
        return params_[static_cast<size_t>(i)].value != 0;
    i = Param(id, AnimatorParameterType::Bool, "GetBool");
    return i >= 0 && params_[static_cast<size_t>(i)].value != 0;
}

int Animator::GetInteger(int id) const {
    int i = Param(id, AnimatorParameterType::Int, "GetInteger");
    return i >= 0 ? static_cast<int>(params_[static_cast<size_t>(i)].value) : 0;
}

bool Animator::HasParameter(int id) const { return Bind() && graph_->FindParameter(id) >= 0; }

// ---- states ------------------------------------------------------------------------------------------

namespace {
// Weights of a 1D blend at `value`: the two neighbouring motions and the share of the second.
void BlendPair(const AnimatorStateDef& s, float value, int& a, int& b, float& w) {
    const auto& m = s.motions;
    if (value <= m.front().threshold || m.size() == 1) {
        a = b = 0;
        w = 0;
        return;
    }
    if (value >= m.back().threshold) {
        a = b = static_cast<int>(m.size()) - 1;
        w = 0;
        return;
    }
    // The value is below the last threshold here, so the search stops inside the array.
    size_t i = 1;
    while (m[i].threshold < value) ++i;
    a = static_cast<int>(i - 1);
    b = static_cast<int>(i);
    // The motion before i has a threshold strictly below the value, so the divisor is positive
    // even when thresholds repeat.
    w = (value - m[i - 1].threshold) / (m[i].threshold - m[i - 1].threshold);
}
}  // namespace

// Picks the one clip that stands for the state when events and looping are decided. In a blend it
// is the motion with the larger share, and an exact half goes to the first. A state with neither
// clip nor motions gives a negative index.
int Animator::DominantClip(const AnimatorStateDef& s) const {
    if (s.clip >= 0 || s.motions.empty()) return s.clip;
    int a, b;
    float w;
    BlendPair(s, params_[static_cast<size_t>(s.blendParameter)].value, a, b, w);
    return s.motions[static_cast<size_t>(w > 0.5f ? b : a)].clip;
}

// Seconds that one pass of the state takes, with its speed included. Blending clips of 1 s and 2 s
// at w = 0.25 gives 1.25 s, and a state speed of 2 makes that 0.625 s. A state without motion
// counts as 1 s.
float Animator::StateLength(const AnimatorLayerDef& layer, int state) const {
    const AnimatorStateDef& s = layer.states[static_cast<size_t>(state)];
    const auto& clips = bound_->clips();
    float length = 1;
    if (s.clip >= 0) {
        length = clips[static_cast<size_t>(s.clip)].length;
    } else if (!s.motions.empty()) {
        int a, b;
        float w;
        BlendPair(s, params_[static_cast<size_t>(s.blendParameter)].value, a, b, w);
        float la = clips[static_cast<size_t>(s.motions[static_cast<size_t>(a)].clip)].length;
        float lb = clips[static_cast<size_t>(s.motions[static_cast<size_t>(b)].clip)].length;
        length = la + (lb - la) * w;
    }
    float sp = std::fabs(s.speed);
    // The sign is dropped here and applied again in Advance. A speed near zero leaves the length
    // undivided.
    return sp > 1e-6f ? length / sp : length;
}

// A state without a clip counts as looping, which decides how its exit times are tested.
static bool StateLoops(const AnimatorController& c, int clip) {
    return clip < 0 || c.clips()[static_cast<size_t>(clip)].loop;
}

// Starts a state at once, or as the target of a cross-fade when the duration is positive. In a
// fade `current` keeps playing, and a target already fading in is replaced. Both time fields get
// the same start value, so events and exit times before the starting point are not taken as
// passed.
void Animator::EnterState(LayerPlay& lp, int state, float normalizedTime, float duration) {
    if (duration <= 0) {
        lp.current = {state, normalizedTime, normalizedTime};
        lp.next = {};
        lp.fadeElapsed = lp.fadeDuration = 0;
    } else {
        lp.next = {state, normalizedTime, normalizedTime};
        lp.fadeElapsed = 0;
        lp.fadeDuration = duration;
    }
    ++poseVersion_;
}

// Tells whether a transition may fire: its exit time, if it has one, must be reached and all its
// conditions must hold. With neither, it fires at the first test.
bool Animator::Check(const AnimatorTransitionDef& t, const StatePlay& from, bool fromLoop) const {
    if (t.hasExitTime) {
        float e = t.exitTime;
        bool passed;
        // In a loop, an exit time below 1 comes round once per pass. With e = 0.75 and a step from
        // 1.7 to 1.8, the floors of 0.95 and 1.05 are 0 and 1, so it was crossed. From 1 upwards
        // it counts from the state's start and is met only in the step that crosses it. A clip
        // that does not loop stays eligible once past it.
        if (fromLoop && e < 1) passed = from.time > from.prevTime && std::floor(from.prevTime - e) < std::floor(from.time - e);
        else if (fromLoop) passed = from.prevTime < e && from.time >= e;
        else passed = from.time >= e;
        if (!passed) return false;
    }
    for (const auto& c : t.conditions) {
        float v = params_[static_cast<size_t>(c.parameter)].value;
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If: ok = v != 0; break;
            case AnimatorConditionMode::IfNot: ok = v == 0; break;
            case AnimatorConditionMode::Greater: ok = v > c.threshold; break;
            case AnimatorConditionMode::Less: ok = v < c.threshold; break;
            case AnimatorConditionMode::Equals: ok = v == c.threshold; break;
            case AnimatorConditionMode::NotEqual: ok = v != c.threshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

// Collects the events that the last step of this state passed over. The pointers refer into the
// bound controller's clips, so that controller must outlive the queue.
void Animator::QueueEvents(const StatePlay& sp, const AnimatorStateDef& s) {
    // Events fire only when time moves forward; reversed or halted playback queues none.
    if (!(sp.time > sp.prevTime)) return;
    int clip = DominantClip(s);
    if (clip < 0) return;
    const AnimationClipDef& c = bound_->clips()[static_cast<size_t>(clip)];
    if (c.events.empty()) return;
    float first = std::floor(sp.prevTime), last = std::floor(sp.time);
    // A clip that does not loop has a single pass, so its events cannot come up again once time
    // runs beyond 1.
    if (!c.loop) {
        first = 0;
        last = 0;
    }
    if (last - first > 4) first = last - 4;  // a huge step fires at most a few passes
    for (float cycle = first; cycle <= last; cycle += 1) {
        for (const auto& e : c.events) {
            float at = cycle + e.normalizedTime;
            // The start of the window is included and its end is not, so an event exactly at
            // `time` waits for the next step and is not sent twice. Going from 0.9 to 1.1, an
            // event at 0.05 is found in cycle 1, at 1.05.
            if (at >= sp.prevTime && at < sp.time) pendingEvents_.push_back(&e);
        }
    }
}

// One frame of the state machine. Times move first, then transitions are tested against the new
// times, then used triggers are cleared, and events go out last, when the layers are consistent
// again.
void Animator::Advance(float deltaTime) {
    if (!Bind()) return;
    float d = deltaTime * speed;
    if (!(d > 0) && !(d < 0)) return;  // speed 0 (or no time) freezes the whole machine
    ++poseVersion_;
    const AnimatorController& ctrl = *bound_;
    uint64_t consumed = 0;
    for (size_t li = 0; li < layers_.size(); ++li) {
        LayerPlay& lp = layers_[li];
        const AnimatorLayerDef& L = graph_->layers[li];
        auto advance = [&](StatePlay& sp) {
            // Set even when the state's speed is near zero, so the step is then empty and yields
            // no events.
            sp.prevTime = sp.time;
            float len = StateLength(L, sp.state);
            float sign = L.states[static_cast<size_t>(sp.state)].speed < 0 ? -1.0f : 1.0f;
            // Times are in passes of the state, not in seconds. A 2 s clip at speed -0.5 has a
            // length of 4 s, so d = 0.1 moves it by -0.025.
            if (std::fabs(L.states[static_cast<size_t>(sp.state)].speed) > 1e-6f) sp.time += sign * d / len;
        };
        advance(lp.current);
        QueueEvents(lp.current, L.states[static_cast<size_t>(lp.current.state)]);
        if (lp.next.state >= 0) {
            advance(lp.next);
            QueueEvents(lp.next, L.states[static_cast<size_t>(lp.next.state)]);
            // The fade runs in seconds scaled by the animator's speed, and it progresses in
            // reverse playback too.
            lp.fadeElapsed += std::fabs(d);
            if (lp.fadeElapsed >= lp.fadeDuration) {
                // The target takes over with its times as they are, so it plays on without a jump.
                // Its own transitions are first tested in the next Advance.
                lp.current = lp.next;
                lp.next = {};
            }
            continue;  // no new transition starts during a cross-fade
        }
        const AnimatorStateDef& cur = L.states[static_cast<size_t>(lp.current.state)];
        bool loops = StateLoops(ctrl, DominantClip(cur));
        const AnimatorTransitionDef* fire = nullptr;
        for (const auto& t : L.anyState) {
            // Without this test, an any-state transition whose condition stays true would restart
            // its own target again and again.
            if (t.to == lp.current.state && !t.canTransitionToSelf) continue;
            if (Check(t, lp.current, loops)) {
                fire = &t;
                break;
            }
        }
        // Any-state transitions take precedence; the state's own are tried only if none fired.
        // Within each list the first match wins, so the order in the controller is the priority.
        if (!fire)
            for (const auto& t : L.transitions[static_cast<size_t>(lp.current.state)])
                if (Check(t, lp.current, loops)) {
                    fire = &t;
                    break;
                }
        if (!fire) continue;
        // Triggers are consumed once every layer has looked at them, so layers reacting to the same
        // trigger all see it this frame.
        for (const auto& c : fire->conditions)
            if (graph_->parameters[static_cast<size_t>(c.parameter)].type == AnimatorParameterType::Trigger)
                consumed |= uint64_t{1} << c.parameter;  // at most 64 parameters
        EnterState(lp, fire->to, fire->offset, fire->duration);
    }
    // Only triggers used by a transition that fired are cleared; others stay set for later frames.
    for (size_t i = 0; consumed && i < params_.size(); ++i)
        if (((consumed >> i) & 1) && graph_->parameters[i].type == AnimatorParameterType::Trigger) params_[i].value = 0;
    if (pendingEvents_.empty()) return;
    // Handlers may change this animator (Play, a new controller) or disable it: deliver from a copy of
    // the controller that owns the event definitions, and stop if the object goes away.
    auto keep = bound_;
    // A handler may destroy this animator, and the reference lets the loop notice that before it
    // touches a member.
    Ref<Animator> self(this);
    // Delivery works on a separate list, so events queued from inside a handler do not alter the
    // list being walked.
    std::swap(pendingEvents_, deliveringEvents_);
    for (const AnimationEventDef* e : deliveringEvents_) {
        if (!self || !alive()) break;
        gameObject().SendMessage(e->function, e->argument);
    }
    deliveringEvents_.clear();
    // Hands the buffer that has already grown back to the queue, so later frames can fill it
    // without allocating.
    if (self && pendingEvents_.empty()) std::swap(pendingEvents_, deliveringEvents_);
}

// Jumps to a state without a fade and cancels a running one. The id may be the hash of the short
// name or of the full path; a negative layer searches all layers, and the first match wins.
void Animator::Play(int stateNameHash, int layer, float normalizedTime) {
    if (!Bind()) {
        // Called only for its warning about the missing controller; the id and type play no part
        // there.
        Param(0, AnimatorParameterType::Float, "Play");
        return;
    }
    int li = -1, si = -1;
    for (size_t l = 0; l < graph_->layers.size(); ++l) {
        if (layer >= 0 && static_cast<size_t>(layer) != l) continue;
        const auto& states = graph_->layers[l].states;
        for (size_t s = 0; s < states.size(); ++s)
            if (states[s].nameHash == stateNameHash || states[s].fullPathHash == stateNameHash) {
                li = static_cast<int>(l);
                si = static_cast<int>(s);
                break;
            }
        if (si >= 0) break;
    }
    if (si < 0) {
        int key = stateNameHash ^ 0x5f3759df;  // distinct from parameter ids in the warned list
        if (std::find(warnedParams_.begin(), warnedParams_.end(), key) == warnedParams_.end()) {
            warnedParams_.push_back(key);
            LogWarning("Animator on '{}': Play: no state with id {} on layer {}", World::PathOf(gameObject()),
                       stateNameHash, layer);
        }
        return;
    }
    LayerPlay& lp = layers_[static_cast<size_t>(li)];
    float t = normalizedTime;
    // Negative infinity means that no time was given: a state already playing keeps its position,
    // so repeated calls do not restart it, while another state starts at 0. Other non-finite
    // values also become 0.
    if (std::isinf(t) && t < 0) t = lp.current.state == si ? lp.current.time : 0.0f;
    if (!std::isfinite(t)) t = 0;
    EnterState(lp, si, t, 0);
}

// Searches as Play does but fades in over `duration` seconds; zero or less switches at once.
// Unlike Play, a time that is not finite means 0 even if the state is already playing.
void Animator::CrossFade(std::string_view stateName, float duration, int layer, float normalizedTime) {
    if (!Bind()) return;
    int h = StringToHash(stateName);
    for (size_t l = 0; l < graph_->layers.size(); ++l) {
        if (layer >= 0 && static_cast<size_t>(layer) != l) continue;
        const auto& states = graph_->layers[l].states;
        for (size_t s = 0; s < states.size(); ++s)
            if (states[s].nameHash == h || states[s].fullPathHash == h) {
                float t = std::isfinite(normalizedTime) ? normalizedTime : 0.0f;
                EnterState(layers_[l], static_cast<int>(s), t, duration);
                return;
            }
    }
    Play(h, layer, normalizedTime);  // reports the missing state
}

// Builds a snapshot that does not follow later changes. `length` already takes the state's speed
// into account. A negative state, as in a layer with no fade running, gives the default info.
AnimatorStateInfo Animator::Info(int layer, const StatePlay& sp) const {
    AnimatorStateInfo info;
    if (sp.state < 0) return info;
    const AnimatorLayerDef& L = graph_->layers[static_cast<size_t>(layer)];
    const AnimatorStateDef& s = L.states[static_cast<size_t>(sp.state)];
    info.fullPathHash = s.fullPathHash;
    info.shortNameHash = s.nameHash;
    info.tagHash = s.tagHash;
    info.normalizedTime = sp.time;
    info.length = StateLength(L, sp.state);
    info.speed = s.speed;
    info.loop = StateLoops(*bound_, DominantClip(s));
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (!Bind() || layer < 0 || static_cast<size_t>(layer) >= layers_.size()) return {};
    return Info(layer, layers_[static_cast<size_t>(layer)].current);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    if (!Bind() || layer < 0 || static_cast<size_t>(layer) >= layers_.size()) return {};
    return Info(layer, layers_[static_cast<size_t>(layer)].next);
}

bool Animator::IsInTransition(int layer) const {
    return Bind() && layer >= 0 && static_cast<size_t>(layer) < layers_.size() &&
           layers_[static_cast<size_t>(layer)].next.state >= 0;
}

int Animator::layerCount() const { return Bind() ? static_cast<int>(layers_.size()) : 0; }

float Animator::GetLayerWeight(int layer) const {
    if (!Bind() || layer < 0 || static_cast<size_t>(layer) >= layers_.size()) return 0;
    return layers_[static_cast<size_t>(layer)].weight;
}

void Animator::SetLayerWeight(int layer, float weight) {
    // Layer 0 is refused because EvaluatePose applies it at full weight whatever is stored.
    if (!Bind() || layer <= 0 || static_cast<size_t>(layer) >= layers_.size()) return;
    layers_[static_cast<size_t>(layer)].weight = Mathf::Clamp01(weight);
    ++poseVersion_;
}

// ---- pose --------------------------------------------------------------------------------------------

void Animator::SampleState(const AnimatorStateDef& s, float time, std::vector<Quaternion>& out,
                           std::vector<uint8_t>& keyed) const {
    size_t n = bound_->joints().size();
    out.assign(n, Quaternion::identity());
    keyed.assign(n, 0);
    const auto& clips = bound_->clips();
    auto phaseOf = [&](const AnimationClipDef& c) {
        // A looping clip keeps the fraction, so 2.3 gives 0.3 and -0.25 gives 0.75; others hold
        // their first or last frame.
        return c.loop ? time - std::floor(time) : Mathf::Clamp01(time);
    };
    auto sample = [&](int clipIndex, float weight) {
        const AnimationClipDef& c = clips[static_cast<size_t>(clipIndex)];
        float phase = phaseOf(c);
        for (const auto& ch : c.pose) {
            size_t j = static_cast<size_t>(ch.joint);
            Quaternion q = ch.Sample(phase);
            // A joint that the first motion set is blended towards the second by its weight. One
            // that only the second motion animates is blended from identity instead.
            out[j] = keyed[j] ? Quaternion::Slerp(out[j], q, weight) : (weight >= 1 ? q : Quaternion::Slerp(Quaternion::identity(), q, weight));
            keyed[j] = 1;
        }
    };
    if (s.clip >= 0) {
        sample(s.clip, 1);
        return;
    }
    if (s.motions.empty()) return;
    int a, b;
    float w;
    BlendPair(s, params_[static_cast<size_t>(s.blendParameter)].value, a, b, w);
    sample(s.motions[static_cast<size_t>(a)].clip, 1);
    // Must follow the first motion, since the weight is the share of the second on top of it.
    if (b != a) sample(s.motions[static_cast<size_t>(b)].clip, w);
}

// Rebuilds the cached pose from identity, layer by layer from the base upwards. It changes only
// mutable caches, so it can run from a const getter.
void Animator::EvaluatePose() const {
    evaluatedVersion_ = poseVersion_;
    for (auto& j : pose_.joints) j.localRotation = Quaternion::identity();
    if (!Bind()) return;
    size_t n = pose_.joints.size();
    if (n == 0) return;
    for (size_t li = 0; li < layers_.size(); ++li) {
        const LayerPlay& lp = layers_[li];
        const AnimatorLayerDef& L = graph_->layers[li];
        SampleState(L.states[static_cast<size_t>(lp.current.state)], lp.current.time, scratchA_, keyedA_);
        if (lp.next.state >= 0) {
            SampleState(L.states[static_cast<size_t>(lp.next.state)], lp.next.time, scratchB_, keyedB_);
            float f = lp.fadeDuration > 0 ? Mathf::Clamp01(lp.fadeElapsed / lp.fadeDuration) : 1.0f;
            for (size_t j = 0; j < n; ++j) {
                // Joints that neither state animates stay unmarked, so lower layers show through.
                // A joint animated by one side alone fades to or from identity.
                if (!keyedA_[j] && !keyedB_[j]) continue;
                scratchA_[j] = Quaternion::Slerp(scratchA_[j], scratchB_[j], f);
                keyedA_[j] = 1;
            }
        }
        float weight = li == 0 ? 1.0f : lp.weight;
        for (size_t j = 0; j < n; ++j) {
            // Skipping joints this layer does not animate keeps what the layers below produced, so
            // an upper-body layer leaves the legs alone.
            if (!keyedA_[j]) continue;
            Quaternion& dst = pose_.joints[j].localRotation;
            // At full weight the layer replaces the result so far; below that it is mixed in, so
            // 0.5 lands halfway between the two rotations.
            dst = weight >= 1 ? scratchA_[j] : Quaternion::Slerp(dst, scratchA_[j], weight);
        }
    }
}

const AnimatorPose& Animator::currentPose() const {
    // Must come before the version test, because binding a new controller raises the version.
    // Parameter setters do not, so a changed blend value shows up after the next Advance that
    // moves time.
    Bind();
    if (evaluatedVersion_ != poseVersion_) EvaluatePose();
    return pose_;
}

// ---- scene files -------------------------------------------------------------------------------------

bool FieldTraits<std::shared_ptr<const AnimatorController>>::Read(std::shared_ptr<const AnimatorController>& v,
                                                                 const Json& j, ReadContext& ctx) {
    // Null is a valid value and means no controller. On the error paths `v` keeps what it held
    // before.
    if (j.is_null()) {
        v = nullptr;
        return true;
    }
    if (!j.is_string()) {
        ctx.Error("expected a controller path such as \"controllers/Player\"");
        return false;
    }
    // The loader must be registered before the asset is requested, and a scene may be read before
    // any Animator has been constructed.
    AnimatorController::RegisterLoader();
    auto asset = ctx.LoadAsset(typeid(AnimatorController), j.get<std::string>());
    if (!asset) {
        ctx.Error("controller '" + j.get<std::string>() + "' could not be loaded");
        return false;
    }
    // The asset was requested by this exact type, which is what the unchecked cast relies on.
    v = std::static_pointer_cast<const AnimatorController>(asset);
    return true;
}

Json FieldTraits<std::shared_ptr<const AnimatorController>>::Write(const std::shared_ptr<const AnimatorController>& v,
                                                                  WriteContext& ctx) {
    if (!v) return nullptr;
    return ctx.AssetPath(v.get());
}

bool FieldTraits<std::shared_ptr<AnimatorController>>::Read(std::shared_ptr<AnimatorController>& v, const Json& j,
                                                           ReadContext& ctx) {
    std::shared_ptr<const AnimatorController> c;
    if (!FieldTraits<std::shared_ptr<const AnimatorController>>::Read(c, j, ctx)) return false;
    // Only the const is removed: the pointer shares ownership of the loaded asset, so a change
    // made through it reaches every other user of that asset.
    v = std::const_pointer_cast<AnimatorController>(c);
    return true;
}

Json FieldTraits<std::shared_ptr<AnimatorController>>::Write(const std::shared_ptr<AnimatorController>& v,
                                                            WriteContext& ctx) {
    if (!v) return nullptr;
    return ctx.AssetPath(v.get());
}

}  // namespace engine

// Both are plain fields without setters. A controller assigned this way is picked up by the next
// call that binds, and `speed` is read on each Advance.
FOAM_REFLECT(engine::Animator, runtimeAnimatorController, speed)
// For UI bindings and scripts: "SetTrigger" / "ResetTrigger" with the parameter's name.
FOAM_METHOD_AS(engine::Animator, "SetTrigger", void (engine::Animator::*)(std::string_view), &engine::Animator::SetTrigger)
FOAM_METHOD_AS(engine::Animator, "ResetTrigger", void (engine::Animator::*)(std::string_view), &engine::Animator::ResetTrigger)
