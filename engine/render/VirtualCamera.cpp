/*
 * Ties a virtual camera to its world's CameraRig: enabling clears the body's damping history
 * before registering, so the first pose snaps, and disabling looks the rig up and unregisters if
 * found.
 */
#include "engine/render/VirtualCamera.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/core/Transform.h"
#include "engine/render/CameraRig.h"
#include "engine/render/ThirdPersonFollow.h"

namespace engine {

void VirtualCamera::OnEnable() {
    if (auto* body = GetComponent<ThirdPersonFollow>()) body->ResetDamping();
    CameraRig::Of(world()).Add(*this);
}

void VirtualCamera::OnDisable() {
    if (auto* rig = world().GetService<CameraRig>()) rig->Remove(*this);
}

FOAM_REFLECT(VirtualCamera, follow, lookAt, priority, fieldOfView)

}  // namespace engine
