// engine/anim/AnimatorController.h — a state-machine asset loaded from assets/controllers/*.json.
//
// A controller holds parameters (float, int, bool, trigger), clips (length, loop, events, a keyed
// pose of a few joints), and layers of states with transitions. An override controller is a file
// with a "base" controller and replacement clips: it shares the base's state machine and swaps the
// clips by name. Controllers are immutable once loaded and shared between animators.
//
// File format (every key but the names is optional):
//   { "parameters": [ {"name": "Speed", "type": "float|int|bool|trigger", "default": 0} ],
//     "clips": { "Run": { "length": 0.6, "loop": true,
//                         "events": [ {"time": 0.25, "function": "EffFootStep", "float": 1} ],
//                         "pose": { "LeftLeg": [[0, 30, 0, 0], [0.5, -30, 0, 0], [1, 30, 0, 0]],
//                                   "Spine": [5, 0, 0] } } },
//     "layers": [ { "name": "Base Layer", "weight": 1, "defaultState": "Movement",
//                   "states": [ {"name": "Movement", "tag": "", "speed": 1,
//                                "blend": {"parameter": "Speed",
//                                          "motions": [{"clip": "Idle", "threshold": 0}, {"clip": "Run", "threshold": 6}]}},
//                               {"name": "Attack", "tag": "Attack", "clip": "Punch"} ],
//                   "anyState": [ {"to": "Dead", "conditions": [{"parameter": "Dead"}], "duration": 0.1} ],
//                   "transitions": [ {"from": "Attack", "to": "Movement", "exitTime": 0.95, "duration": 0.1,
//                                     "conditions": [{"parameter": "Speed", "mode": "greater", "threshold": 0.1}]} ] } ] }
//   Override: { "base": "controllers/Player", "clips": { "Punch": { "length": 0.9, "events": [...] } } }
// Event times and exit times are normalized (0 = start of the clip, 1 = its end); lengths and
// durations are seconds; pose keys are [normalizedTime, x, y, z] Euler degrees (or one constant [x, y, z]).
// At most 64 parameters. Condition modes: "if" (bool true / trigger set; the default), "ifNot", "greater", "less", "equals", "notEqual".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Message.h"

namespace engine {

enum class AnimatorParameterType : uint8_t { Float, Int, Bool, Trigger };
enum class AnimatorConditionMode : uint8_t { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorParameter {
    std::string name;
    int hash = 0;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0;  // also the default of int (truncated) and bool (non-zero)
};

struct AnimationEventDef {
    float normalizedTime = 0;  // 0..1 within one pass of the clip
    std::string function;      // operation called on the animator's object
    MessageArg argument;       // empty, int, float or string
};

// Keyed rotation of one joint over a clip; keys are sorted by time.
struct JointChannel {
    int joint = 0;  // index into AnimatorController::joints()
    std::vector<float> times;
    std::vector<Quaternion> rotations;
    Quaternion Sample(float normalizedTime) const;
};

struct AnimationClipDef {
    std::string name;
    float length = 1;  // seconds at speed 1; at least 1/1000
    bool loop = true;
    std::vector<AnimationEventDef> events;  // sorted by time
    std::vector<JointChannel> pose;
};

struct BlendMotion {
    int clip = -1;  // index into the controller's clips
    float threshold = 0;
};

struct AnimatorStateDef {
    std::string name;
    std::string tag;
    int nameHash = 0;      // StringToHash(name)
    int fullPathHash = 0;  // StringToHash("Layer.State")
    int tagHash = 0;
    float speed = 1;
    int clip = -1;              // a single clip, or -1 with a blend below
    int blendParameter = -1;    // index of a float parameter driving `motions`
    std::vector<BlendMotion> motions;  // sorted by threshold
};

struct AnimatorConditionDef {
    int parameter = 0;  // index into parameters
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
};

struct AnimatorTransitionDef {
    int from = -1;  // state index; -1 for a transition from any state
    int to = 0;
    std::vector<AnimatorConditionDef> conditions;
    bool hasExitTime = false;
    float exitTime = 1;        // normalized
    float duration = 0;        // seconds of cross-fade
    float offset = 0;          // normalized start time in the destination
    bool canTransitionToSelf = false;  // any-state transitions only
};

struct AnimatorLayerDef {
    std::string name;
    float weight = 1;
    int defaultState = 0;
    std::vector<AnimatorStateDef> states;
    std::vector<AnimatorTransitionDef> anyState;                   // checked first, in order
    std::vector<std::vector<AnimatorTransitionDef>> transitions;   // per state, in order
};

// The state machine shared by a controller and its overrides.
struct AnimatorGraph {
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayerDef> layers;
    std::vector<std::string> clipNames;  // the clip slots states refer to
    int FindParameter(int hash) const;   // -1 when absent
};

class AnimatorController final {
public:
    // Parses controller JSON text. `source` names the file in messages; `resolveBase` loads the base
    // of an override file (nullptr: overrides are refused). Returns nullptr with `error` filled.
    using BaseResolver = std::shared_ptr<const AnimatorController> (*)(void* context, const std::string& path,
                                                                       std::string& error);
    static std::shared_ptr<AnimatorController> Parse(std::string_view text, const std::string& source,
                                                     std::string& error, BaseResolver resolveBase = nullptr,
                                                     void* resolverContext = nullptr);
    // Registers the loader with engine::Resources (done automatically; safe to call again).
    static void RegisterLoader();

    const AnimatorGraph& graph() const { return *graph_; }
    const std::shared_ptr<const AnimatorGraph>& sharedGraph() const { return graph_; }
    // Clips by slot (same order as graph().clipNames); overrides replace entries.
    const std::vector<AnimationClipDef>& clips() const { return clips_; }
    const std::vector<std::string>& joints() const { return joints_; }
    bool isOverride() const { return base_ != nullptr; }
    const std::shared_ptr<const AnimatorController>& baseController() const { return base_; }

private:
    std::shared_ptr<const AnimatorGraph> graph_;
    std::vector<AnimationClipDef> clips_;
    std::vector<std::string> joints_;
    std::shared_ptr<const AnimatorController> base_;
    friend struct ControllerParser;
};

// Stable 32-bit hash of a name (FNV-1a), as used for parameter, state and tag ids.
int AnimatorStringToHash(std::string_view name);

}  // namespace engine
