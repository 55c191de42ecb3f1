// engine/render/Camera.h — a view into the world.
//
// The main camera is the first enabled camera on an active object tagged "MainCamera" (lowest
// `depth` first when there are several). The camera looks along its transform's +Z with +Y up.
// Screen points are in pixels of the render target, origin bottom-left; the z of a screen point is
// the distance in front of the camera in world units.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/EnumValues.h"
#include "engine/core/Math.h"

namespace engine {

class World;

enum class CameraClearFlags : uint8_t { Skybox, SolidColor, DepthOnly };
FOAM_ENUM_VALUES(CameraClearFlags, Skybox, SolidColor, DepthOnly)

class Camera final : public Behaviour {
public:
    static Camera* main(World& world);

    float fieldOfView = 60;      // vertical, degrees, clamped to [1, 179] when used
    float nearClipPlane = 0.3f;  // world units, > 0
    float farClipPlane = 1000;   // world units, > near
    int depth = 0;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.55f, 0.78f, 0.98f, 1};  // SolidColor
    // Skybox: a vertical gradient by view direction, zenith → horizon → below the horizon.
    Color skyTopColor{0.30f, 0.62f, 0.98f, 1};
    Color skyHorizonColor{0.80f, 0.92f, 1.0f, 1};
    Color skyGroundColor{0.70f, 0.78f, 0.84f, 1};

    // Pixel size of what the camera draws into (the render target of the world; 1280x720 when none).
    Vector2 pixelSize() const;
    float aspect() const;
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // A ray from the camera through the pixel: origin on the near plane, unit direction.
    void ScreenPointToRay(Vector2 screen, Vector3& origin, Vector3& direction) const;

    int registryIndex = -1;  // engine-internal

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
