// engine/anim/Animator.h — animation controllers: parameters, states, tags, events, override controllers.
//
// The anim module owns the controller asset (AnimatorController), the Animator component and the
// AnimatorSystem service that advances every enabled animator once per frame, after the frame's
// Updates (World's PostUpdate hook). It promises:
//   - parameters by name or by StringToHash id; SetFloat with damping; triggers stay set until a
//     transition consumes them (or ResetTrigger);
//   - per layer, one current state (and, during a cross-fade, a next state) with its normalized time
//     (passes of the clip: 2.5 = halfway through the third loop; non-looping states keep counting past 1);
//   - `speed` scales playback (0 freezes time, events and exit-time transitions);
//   - clip events call the named operation on the animator's object (GameObject::SendMessage) once per
//     pass, after the animator's state has been advanced;
//   - currentPose(): the blended local rotations of the joints the clips key, for the character rig.
// A value set after the frame's updates (LateUpdate) is seen by the next frame's advance.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

namespace engine {

struct AnimatorStateInfo {
    int fullPathHash = 0;   // StringToHash("Layer.State")
    int shortNameHash = 0;  // StringToHash("State")
    int tagHash = 0;
    float normalizedTime = 0;
    float length = 0;  // seconds of one pass at the state's own speed (not the animator's)
    float speed = 1;
    bool loop = false;

    // "State" or "Layer.State".
    bool IsName(std::string_view name) const;
    bool IsTag(std::string_view tag) const;
};

// Local rotation of one joint, as the clips of the current states key it.
struct JointRotation {
    std::string_view joint;  // lives as long as the controller
    Quaternion localRotation;
};

struct AnimatorPose {
    std::vector<JointRotation> joints;  // every joint the controller keys, identity when not keyed now
    const Quaternion* Find(std::string_view joint) const;
};

class Animator final : public Behaviour {
public:
    Animator();
    ~Animator() override;

    static int StringToHash(std::string_view name) { return AnimatorStringToHash(name); }

    // Assign a controller or an override controller. An override of the same state machine keeps the
    // current states and parameters; a different one restarts at the default states.
    std::shared_ptr<const AnimatorController> runtimeAnimatorController;
    float speed = 1;  // playback speed; 0 freezes the pose

    void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
    void SetFloat(int id, float value);
    // Critically damped approach towards `value` over about `dampTime` seconds, for a frame of `deltaTime`.
    void SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
        SetFloat(StringToHash(name), value, dampTime, deltaTime);
    }
    void SetFloat(int id, float value, float dampTime, float deltaTime);
    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
    void SetBool(int id, bool value);
    void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value); }
    void SetInteger(int id, int value);
    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
    void SetTrigger(int id);
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
    void ResetTrigger(int id);
    float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
    float GetFloat(int id) const;
    bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
    bool GetBool(int id) const;
    int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
    int GetInteger(int id) const;
    bool HasParameter(int id) const;

    // Starts a state at once (no cross-fade). layer -1: the first layer that has the state.
    // normalizedTime -infinity: keep the time when the state already plays, else start at 0.
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = kKeepTime) {
        Play(StringToHash(stateName), layer, normalizedTime);
    }
    void Play(int stateNameHash, int layer = -1, float normalizedTime = kKeepTime);
    // Cross-fades to a state over `duration` seconds.
    void CrossFade(std::string_view stateName, float duration, int layer = -1, float normalizedTime = kKeepTime);

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;  // zeros when not in transition
    bool IsInTransition(int layer) const;
    int layerCount() const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);

    // Blended pose of the current frame (evaluated when asked, then cached until the next advance).
    const AnimatorPose& currentPose() const;

    // Advances by deltaTime × speed: transitions, times, then events. Called by AnimatorSystem.
    void Advance(float deltaTime);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct ParamValue {
        float value = 0;
        float dampVelocity = 0;
    };
    struct StatePlay {
        int state = -1;
        float time = 0;      // normalized, unwrapped
        float prevTime = 0;  // before this frame's advance
    };
    struct LayerPlay {
        StatePlay current;
        StatePlay next;          // state -1 when not in transition
        float fadeElapsed = 0;   // seconds
        float fadeDuration = 0;
        float weight = 1;
    };

    bool Bind() const;  // re-binds when runtimeAnimatorController changed; false when none
    void Reset();
    int Param(int id, AnimatorParameterType type, const char* op) const;
    float StateLength(const AnimatorLayerDef& layer, int state) const;  // seconds, state speed applied
    int DominantClip(const AnimatorStateDef& s) const;
    bool Check(const AnimatorTransitionDef& t, const StatePlay& from, bool fromLoop) const;
    void EnterState(LayerPlay& lp, int state, float normalizedTime, float duration);
    void QueueEvents(const StatePlay& sp, const AnimatorStateDef& s);
    void EvaluatePose() const;
    void SampleState(const AnimatorStateDef& s, float time, std::vector<Quaternion>& out,
                     std::vector<uint8_t>& keyed) const;
    AnimatorStateInfo Info(int layer, const StatePlay& sp) const;

    mutable std::shared_ptr<const AnimatorController> bound_;
    mutable const AnimatorGraph* graph_ = nullptr;
    mutable std::vector<ParamValue> params_;
    mutable std::vector<LayerPlay> layers_;
    mutable AnimatorPose pose_;
    mutable uint32_t poseVersion_ = 1;
    mutable uint32_t evaluatedVersion_ = 0;
    mutable std::vector<Quaternion> scratchA_, scratchB_;
    mutable std::vector<uint8_t> keyedA_, keyedB_;
    mutable bool warnedNoController_ = false;
    mutable std::vector<int> warnedParams_;
    std::vector<const AnimationEventDef*> pendingEvents_, deliveringEvents_;
    bool registered_ = false;
    friend class AnimatorSystem;
};

// Scene files name a controller by its asset path: "controllers/Player".
template <>
struct FieldTraits<std::shared_ptr<const AnimatorController>> {
    static bool Read(std::shared_ptr<const AnimatorController>& v, const Json& j, ReadContext& ctx);
    static Json Write(const std::shared_ptr<const AnimatorController>& v, WriteContext& ctx);
};
template <>
struct FieldTraits<std::shared_ptr<AnimatorController>> {
    static bool Read(std::shared_ptr<AnimatorController>& v, const Json& j, ReadContext& ctx);
    static Json Write(const std::shared_ptr<AnimatorController>& v, WriteContext& ctx);
};

}  // namespace engine
