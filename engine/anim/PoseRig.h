// engine/anim/PoseRig.h — shows the Animator's pose on a rig of child objects named after the joints.
//
// Our characters are built from primitives: a child object per joint ("Hips", "Spine", "Head",
// "LeftArm", "RightArm", "LeftLeg", "RightLeg", …) whose local rotation at start is its rest pose.
// After the frame's updates each joint's local rotation becomes rest × the pose's rotation for it.
// Joints the controller does not key, and children that name no joint, are left alone.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Animator;

class PoseRig final : public Behaviour {
public:
    Ref<Animator> animator;  // empty: the Animator on this object or a parent

protected:
    void Start() override;
    void LateUpdate() override;

private:
    struct Joint {
        std::string name;
        Ref<Transform> transform;
        Quaternion rest;
    };
    void Bind();
    std::vector<Joint> joints_;
    const void* boundController_ = nullptr;
};

}  // namespace engine
