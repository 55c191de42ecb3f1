/*
 * Picks one live virtual camera per update and copies its pose and field of view to the main
 * camera. Virtual cameras register through Add() and Remove() in an unordered list, each storing
 * its own slot. UpdateCameras() scans that list, lets an enabled ThirdPersonFollow place the
 * winner, then writes to Camera::main.
 */
#include "engine/render/CameraRig.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/ThirdPersonFollow.h"
#include "engine/render/VirtualCamera.h"

namespace engine {

CameraRig& CameraRig::Of(World& world) {
    if (auto* rig = world.GetService<CameraRig>()) return *rig;
    return world.AddService(std::make_unique<CameraRig>());
}

// Objects go before services at world teardown; the list is not touched here (see RenderService).
CameraRig::~CameraRig() = default;

void CameraRig::Add(VirtualCamera& vcam) {
    // The stamp is renewed even for a camera already listed, which makes it the newest among equal
    // priorities.
    vcam.enableStamp = nextStamp_++;
    if (vcam.registryIndex >= 0) return;
    vcam.registryIndex = static_cast<int>(cameras_.size());
    cameras_.push_back(&vcam);
}

void CameraRig::Remove(VirtualCamera& vcam) {
    if (vcam.registryIndex < 0) return;
    auto i = static_cast<size_t>(vcam.registryIndex);
    // The last camera fills the gap, so list order changes and ties must rest on the stamp. If
    // vcam is itself last, its index is rewritten here, so the reset to -1 has to come afterwards.
    cameras_[i] = cameras_.back();
    cameras_[i]->registryIndex = static_cast<int>(i);
    cameras_.pop_back();
    vcam.registryIndex = -1;
    if (live_ == &vcam) live_ = nullptr;
}

void CameraRig::PostLateUpdate(World& world, float dt) { UpdateCameras(world, dt); }

void CameraRig::UpdateCameras(World& world, float dt) {
    live_ = nullptr;
    for (VirtualCamera* v : cameras_) {
        // With priority/stamp pairs 10/3, 10/5 and 5/9, the second wins.
        if (!live_ || v->priority > live_->priority ||
            (v->priority == live_->priority && v->enableStamp > live_->enableStamp))
            live_ = v;
    }
    if (!live_) return;
    Transform& self = live_->transform();
    if (Transform* target = live_->follow.get()) {
        auto* body = live_->GetComponent<ThirdPersonFollow>();
        if (body && body->enabled()) {
            Vector3 p;
            Quaternion r;
            body->ComputePose(target->position(), target->rotation(), dt, p, r);
            self.SetPositionAndRotation(p, r);
        }
    }
    if (Camera* cam = Camera::main(world)) {
        if (&cam->transform() != &self) cam->transform().SetPositionAndRotation(self.position(), self.rotation());
        cam->fieldOfView = live_->fieldOfView;
    }
}

}  // namespace engine
