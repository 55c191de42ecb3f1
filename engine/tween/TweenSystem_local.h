// engine/tween/TweenSystem_local.h — the pooled slot layout behind tween handles (module-internal).
#pragma once

#include "engine/tween/TweenSystem.h"

namespace engine {

inline constexpr uint32_t kTweenBlockSize = 256;

enum class TweenSystem::Property : uint8_t {
    None,
    Position, LocalPosition, PositionAxis, LocalPositionAxis,
    Rotation, LocalRotation, RotationEuler, LocalRotationEuler, LookAt,
    LocalScale, LocalScaleAxis,
    Custom,
};

enum class TweenNodeKind : uint8_t { Free, Tween, Sequence, Callback };

// Everything playback reads each frame; callbacks and accessors live apart in Block::cold.
struct TweenSystem::Node {
    uint32_t generation = 1;
    TweenNodeKind kind = TweenNodeKind::Free;
    Property property = Property::None;
    ValueKind valueKind = ValueKind::Float;
    uint8_t axis = 0;
    Ease ease = Ease::OutQuad;
    LoopType loopType = LoopType::Restart;
    bool alive = false;
    bool started = false;
    bool delayDone = false;
    bool paused = false;
    bool unscaled = false;
    bool relative = false;
    bool hasTarget = false;
    bool hasId = false;
    bool hasOnUpdate = false;  // spares playback a look into the cold callbacks each frame
    int32_t loops = 1;  // -1: endless
    int32_t id = 0;
    float duration = 0;  // one cycle; sequences: their length
    float delay = 0;
    float overshoot = kDefaultOvershoot;
    float period = kDefaultElasticPeriod;
    double position = 0;
    double delayElapsed = 0;
    double startInParent = 0;
    double lastStart = 0;  // sequences: where the last placed step starts (for Join)
    uint32_t parent = kNone, firstChild = kNone, lastChild = kNone, next = kNone, prev = kNone;
    float start[4] = {};
    float end[4] = {};
    float change[4] = {};
    Ref<Object> target;
    const GameObject* targetObject = nullptr;  // identity only (KillTweensOn), never dereferenced
};

struct TweenSystem::Cold {
    TweenCallback onComplete;  // callback steps keep their action here
    TweenCallback onUpdate;
    TweenCallback onKill;
    TweenSystem::ValueGetter get;
    TweenSystem::ValueSetter set;
};

struct TweenSystem::Block {
    Node nodes[kTweenBlockSize];
    Cold cold[kTweenBlockSize];
};

}  // namespace engine
