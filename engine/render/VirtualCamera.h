// engine/render/VirtualCamera.h — a camera placement that drives the main camera while enabled.
//
// Each frame after LateUpdate the CameraRig picks the live virtual camera (highest `priority`; among
// equals the one enabled last), lets its body (a ThirdPersonFollow on the same object, when present
// and enabled) place it, and copies its position, rotation and field of view to the main camera. With
// no enabled virtual camera the main camera is left exactly where it is.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

class Transform;

class VirtualCamera final : public Behaviour {
public:
    Ref<Transform> follow;   // what the body follows; empty: the camera holds still
    Ref<Transform> lookAt;   // kept for scene files; the third-person body aims along the follow target
    int priority = 10;
    float fieldOfView = 60;  // degrees, copied to the main camera

    // Engine-internal.
    int registryIndex = -1;
    uint64_t enableStamp = 0;  // order of enabling, for ties of priority

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
