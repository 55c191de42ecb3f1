// engine/render/RenderFrame.h — one frame's worth of drawing, gathered by the RenderService for a device.
//
// Pointers inside are valid only while the device draws the frame.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Camera.h"

namespace engine {

class Mesh;
class Material;
class ParticleEffect;
class TextLayout;
struct UiDrawList;

struct RenderCameraData {
    Matrix4x4 view;
    Matrix4x4 projection;
    Vector3 position;
    Vector3 forward{0, 0, 1};
    float fieldOfView = 60;
    float nearPlane = 0.3f;
    float farPlane = 1000;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color background;
    Color skyTop, skyHorizon, skyGround;
};

struct RenderLightData {
    Vector3 direction{0, -1, 0};  // the way the light travels (unit)
    Color color = Color::white();
    float intensity = 1;
    bool shadows = true;
    float shadowStrength = 0.55f;
};

struct RenderItem {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    Matrix4x4 model;
    int submesh = 0;
    bool castShadows = true;
    bool receiveShadows = true;
};

struct RenderFrame {
    int width = 0;
    int height = 0;
    bool hasCamera = false;
    RenderCameraData camera;
    RenderLightData light;
    Color ambientSky{0.50f, 0.56f, 0.68f, 1};
    Color ambientGround{0.36f, 0.33f, 0.30f, 1};
    Color fogColor{0.80f, 0.92f, 1.0f, 1};
    float fogStart = 60;   // world units from the camera
    float fogEnd = 220;
    float shadowDistance = 40;
    std::vector<RenderItem> items;
    std::vector<const ParticleEffect*> particles;
    const UiDrawList* ui = nullptr;       // the UI module's list
    const UiDrawList* overlay = nullptr;  // drawn over it (the service's own list)
    TextLayout* text = nullptr;  // lays out and rasterises the UI's texts (nullptr: texts are skipped)
};

}  // namespace engine
