/*
 * Turns a camera's transform and lens fields into matrices, screen points and picking rays, and
 * keeps the camera entered in the world's RenderService while it is enabled. Nothing is cached:
 * each call reads the transform, the fields and the current target size afresh.
 */
#include "engine/render/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/RenderService.h"

namespace engine {

Camera* Camera::main(World& world) {
    RenderService* service = world.GetService<RenderService>();
    return service ? service->mainCamera() : nullptr;
}

Vector2 Camera::pixelSize() const {
    RenderService* service = world().GetService<RenderService>();
    return service ? service->screenSize() : Vector2{1280, 720};
}

float Camera::aspect() const {
    Vector2 s = pixelSize();
    return s.y > 0 ? s.x / s.y : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const { return Matrix4x4::View(transform().position(), transform().rotation()); }

Matrix4x4 Camera::projectionMatrix() const {
    float nearPlane = nearClipPlane > 1e-4f ? nearClipPlane : 1e-4f;
    // Equal or swapped planes would break the depth division in the matrix, so far is pushed past
    // near: near 0.3 with far 0.1 gives 0.301.
    float farPlane = farClipPlane > nearPlane + 1e-3f ? farClipPlane : nearPlane + 1e-3f;
    return Matrix4x4::Perspective(Mathf::Clamp(fieldOfView, 1.0f, 179.0f), aspect(), nearPlane, farPlane);
}

Vector3 Camera::WorldToScreenPoint(Vector3 p) const {
    Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(p);
    Vector3 ndc = projectionMatrix().MultiplyPoint(view);
    Vector2 s = pixelSize();
    // A point behind the camera still gets an x and y, so callers must check that z is positive.
    return {(ndc.x * 0.5f + 0.5f) * s.x, (ndc.y * 0.5f + 0.5f) * s.y, view.z};
}

void Camera::ScreenPointToRay(Vector2 screen, Vector3& origin, Vector3& direction) const {
    Vector2 s = pixelSize();
    float nx = s.x > 0 ? screen.x / s.x * 2 - 1 : 0;
    float ny = s.y > 0 ? screen.y / s.y * 2 - 1 : 0;
    float tanHalf = std::tan(Mathf::Clamp(fieldOfView, 1.0f, 179.0f) * 0.5f * Mathf::Deg2Rad);
    // At 90 degrees tanHalf is 1, so in a 1280x720 target pixel (1280, 360) gives about (1.78, 0,
    // 1).
    Vector3 local{nx * tanHalf * aspect(), ny * tanHalf, 1};
    direction = Vector3::Normalize(transform().rotation() * local);
    // Dividing by the cosine to the forward axis puts the origin on the flat near plane: 60
    // degrees off axis, 0.3 becomes 0.6.
    origin = transform().position() + direction * (nearClipPlane / Vector3::Dot(direction, transform().forward()));
}

void Camera::OnEnable() { RenderService::Of(world()).AddCamera(*this); }
void Camera::OnDisable() {
    if (auto* s = world().GetService<RenderService>()) s->RemoveCamera(*this);
}

FOAM_REFLECT(Camera, fieldOfView, nearClipPlane, farClipPlane, depth, clearFlags, backgroundColor, skyTopColor,
             skyHorizonColor, skyGroundColor)

}  // namespace engine
