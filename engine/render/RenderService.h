// engine/render/RenderService.h — the world's rendering service: what is drawn, and the device drawing it.
//
// Keeps the lists of enabled renderers, cameras, lights and particle effects (components register
// themselves), simulates particles after LateUpdate, and in the frame's Render hook (order 1000, after
// every other service) gathers a RenderFrame from the main camera's view and hands it to the device
// together with the UI draw list. Without a device (headless runs, tests) nothing is drawn and the
// Render hook costs nothing. The UI is drawn from the list handed to SetUiDrawList (the UI module's,
// built in its PostLateUpdate), then from the service's own `overlayDrawList()` on top.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/draw/UiDrawList.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/TextLayout.h"

namespace engine {

class Renderer;
class Camera;
class Light;
class ParticleEffect;

// Scene-wide look; defaults give a bright, soft daylight.
struct RenderSettings {
    Color ambientSky{0.50f, 0.56f, 0.68f, 1};      // ambient from above
    Color ambientGround{0.36f, 0.33f, 0.30f, 1};   // ambient from below
    Vector3 sunEulerAngles{50, -35, 0};            // the default sun when no Light is enabled
    Color sunColor{1.0f, 0.97f, 0.92f, 1};
    float sunIntensity = 1.0f;
    bool shadows = true;
    float shadowDistance = 40;  // units around the view covered by the shadow map
    Color fogColor{0.80f, 0.92f, 1.0f, 1};  // with a sky camera its horizon colour is used instead
    float fogStart = 60;
    float fogEnd = 220;
};

class RenderService final : public WorldService {
public:
    static RenderService& Of(World& world);
    ~RenderService() override;

    // ---- device ----
    void SetDevice(std::unique_ptr<RenderDevice> device);
    RenderDevice* device() const { return device_.get(); }
    // Pixels of the render target: the device's size, or the size set here when there is no device.
    Vector2 screenSize() const;
    void SetScreenSize(Vector2 size) { screenSize_ = size; }
    // Draw in every Render hook (default). Headless runs that only want a final picture switch it off
    // and call RenderNow.
    bool autoRender = true;

    // ---- frame ----
    // The UI module's list, read at every Render (not owned; nullptr: none). The app connects it:
    //   RenderService::Of(world).SetUiDrawList(&UiSystem::Of(world).drawList());
    void SetUiDrawList(const UiDrawList* list) { uiSource_ = list; }
    // Drawn over the UI; kept until the owner changes it (overlays, tools, tests).
    UiDrawList& overlayDrawList() { return ui_; }
    // Text layout and glyph cache of this world (created on first use; loads the default font).
    TextLayout& textLayout();
    RenderSettings settings;
    // Gathers the frame and draws it on the device now; false when there is no drawing device.
    bool RenderNow(World& world);
    // Writes the last drawn frame as PNG; false with `error` set when there is none or the file fails.
    bool SaveScreenshot(const std::string& path, std::string& error);
    // Draw calls of the last drawn frame (0 before the first one).
    int lastDrawCalls() const;
    RenderStats lastFrameStats() const;
    // What would be drawn now (tests and tools; also used by RenderNow).
    void BuildFrame(World& world, RenderFrame& frame);

    // ---- registry ----
    Camera* mainCamera() const;
    const std::vector<Renderer*>& renderers() const { return renderers_; }
    const std::vector<ParticleEffect*>& particleEffects() const { return particles_; }
    void AddRenderer(Renderer& r);
    void RemoveRenderer(Renderer& r);
    void AddCamera(Camera& c);
    void RemoveCamera(Camera& c);
    void AddLight(Light& l);
    void RemoveLight(Light& l);
    void AddParticles(ParticleEffect& p);
    void RemoveParticles(ParticleEffect& p);

    // ---- world service ----
    void PostLateUpdate(World& world, float dt) override;
    void Render(World& world) override;
    int order() const override { return 1000; }

private:
    std::unique_ptr<RenderDevice> device_;
    Vector2 screenSize_{1280, 720};
    UiDrawList ui_;
    const UiDrawList* uiSource_ = nullptr;
    std::unique_ptr<TextLayout> text_;
    RenderFrame frame_;  // reused every frame: no allocation once warmed up
    std::vector<Renderer*> renderers_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<ParticleEffect*> particles_;
    std::vector<ParticleEffect*> finishedEffects_;
    bool drewFrame_ = false;
};

}  // namespace engine
