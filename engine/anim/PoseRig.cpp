#include "engine/anim/PoseRig.h"

#include <functional>

#include "engine/anim/Animator.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"

namespace engine {

void PoseRig::Start() {
    if (!animator) animator = GetComponentInParent<Animator>();
    Bind();
}

void PoseRig::Bind() {
    joints_.clear();
    Animator* a = animator.get();
    boundController_ = a ? a->runtimeAnimatorController.get() : nullptr;
    if (!a) return;
    // The joint names come from the pose itself; find each under this object, depth first.
    std::function<Transform*(Transform&, const std::string&)> find = [&](Transform& t, const std::string& n) -> Transform* {
        for (Transform* c : t.children()) {
            if (c->gameObject().name() == n) return c;
            if (Transform* deeper = find(*c, n)) return deeper;
        }
        return nullptr;
    };
    for (const auto& joint : a->currentPose().joints) {
        std::string name(joint.joint);
        Transform* t = find(transform(), name);
        if (t) joints_.push_back({name, t, t->localRotation()});
    }
}

void PoseRig::LateUpdate() {
    Animator* a = animator.get();
    if (!a) return;
    if (a->runtimeAnimatorController.get() != boundController_) {
        // A new controller may key other joints: put the old ones back at rest and bind again.
        for (auto& j : joints_)
            if (j.transform) j.transform->SetLocalRotation(j.rest);
        Bind();
    }
    const AnimatorPose& pose = a->currentPose();
    for (auto& j : joints_) {
        if (!j.transform) continue;
        const Quaternion* q = pose.Find(j.name);
        j.transform->SetLocalRotation(q ? j.rest * *q : j.rest);
    }
}

}  // namespace engine

FOAM_REFLECT(engine::PoseRig, animator)
