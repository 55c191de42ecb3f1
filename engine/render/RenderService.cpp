/*
 * Keeps lists of registered cameras, lights, renderers and particle effects, and turns them into a
 * RenderFrame for the device. PostLateUpdate advances the particles; Render then goes through
 * RenderNow, where BuildFrame gathers pointers and settings and the device draws and presents
 * them. The frame object is reused from one call to the next and points into live components, so
 * drawing must directly follow gathering. A flag set after drawing tells SaveScreenshot whether
 * the current device has a picture to read back.
 */
#include "engine/render/RenderService.h"

#include <stb_image_write.h>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/RenderAssets.h"

namespace engine {

namespace {

// registryIndex is the item's slot in the list, or -1 when it is in none. That makes a repeated
// add harmless and lets RemoveFrom work without a search.
template <typename T>
void AddTo(std::vector<T*>& list, T& item) {
    if (item.registryIndex >= 0) return;
    item.registryIndex = static_cast<int>(list.size());
    list.push_back(&item);
}

// Fills the gap with the last item, so removal takes constant time but does not keep the order:
// removing A from [A, B, C] leaves [C, B], with C's index now 0. Resetting the item's own index
// must come last, because when the item is itself the last one the line above has just written its
// slot back.
template <typename T>
void RemoveFrom(std::vector<T*>& list, T& item) {
    if (item.registryIndex < 0) return;
    auto i = static_cast<size_t>(item.registryIndex);
    list[i] = list.back();
    list[i]->registryIndex = static_cast<int>(i);
    list.pop_back();
    item.registryIndex = -1;
}

// Lights have no registry slot of their own: few of them, order of enabling matters.
void AddLightTo(std::vector<Light*>& list, Light& l) {
    if (std::find(list.begin(), list.end(), &l) == list.end()) list.push_back(&l);
}

// Stands in where nothing is drawn: it has a size, but RenderNow and SaveScreenshot turn back on
// isNull, and its statistics stay zero.
class NullRenderDevice final : public RenderDevice {
public:
    NullRenderDevice(int w, int h) : width_(w), height_(h) {}
    int width() const override { return width_; }
    int height() const override { return height_; }
    void DrawFrame(const RenderFrame&) override {}
    bool ReadPixels(std::vector<uint8_t>&, int&, int&) override { return false; }
    const RenderStats& lastFrameStats() const override { return stats_; }
    bool isNull() const override { return true; }

private:
    int width_, height_;
    RenderStats stats_;
};

}  // namespace

// Sizes below 1 are raised to 1, so 0 × 0 is reported as 1 × 1.
std::unique_ptr<RenderDevice> CreateNullRenderDevice(int width, int height) {
    return std::make_unique<NullRenderDevice>(std::max(width, 1), std::max(height, 1));
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string& error) {
    // The product is taken in size_t so that large pictures do not overflow int. A 1280 × 720
    // picture needs at least 3,686,400 bytes; a longer buffer is accepted and its tail ignored.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        error = "no picture to write to '" + path + "'";
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        error = "cannot write PNG file '" + path + "'";
        return false;
    }
    return true;
}

// The service is created on first use, and the asset loaders are registered with it.
RenderService& RenderService::Of(World& world) {
    if (auto* s = world.GetService<RenderService>()) return *s;
    RegisterRenderAssetLoaders();
    return world.AddService(std::make_unique<RenderService>());
}

// The world removes its objects before its services, without OnDisable: the lists may hold pointers to
// components already gone, so nothing here may touch them.
RenderService::~RenderService() = default;

// The flag is cleared because the new device has drawn nothing yet; a screenshot fails until the
// next RenderNow. Passing null removes the device, and screenSize falls back to the stored size.
void RenderService::SetDevice(std::unique_ptr<RenderDevice> device) {
    device_ = std::move(device);
    drewFrame_ = false;
}

Vector2 RenderService::screenSize() const {
    if (device_) return {static_cast<float>(device_->width()), static_cast<float>(device_->height())};
    return screenSize_;
}

// The lowest depth wins among tagged cameras; the strict comparison leaves a tie with the one
// earlier in the list. Depths are compared afresh because the list is sorted only when a camera is
// added.
Camera* RenderService::mainCamera() const {
    Camera* best = nullptr;
    for (Camera* c : cameras_) {
        if (!c->CompareTag("MainCamera")) continue;
        if (!best || c->depth < best->depth) best = c;
    }
    return best;
}

void RenderService::AddRenderer(Renderer& r) { AddTo(renderers_, r); }
void RenderService::RemoveRenderer(Renderer& r) { RemoveFrom(renderers_, r); }
void RenderService::AddCamera(Camera& c) {
    AddTo(cameras_, c);
    // Keep the order of enabling so the "first" main camera is stable.
    std::stable_sort(cameras_.begin(), cameras_.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    // Sorting moves cameras to other slots, so the indices are written again; RemoveCamera erases
    // by them.
    for (size_t i = 0; i < cameras_.size(); ++i) cameras_[i]->registryIndex = static_cast<int>(i);
}
// Erases in place rather than swapping as RemoveFrom does, which would break the depth order, then
// renumbers the cameras that moved down.
void RenderService::RemoveCamera(Camera& c) {
    if (c.registryIndex < 0) return;
    cameras_.erase(cameras_.begin() + c.registryIndex);
    c.registryIndex = -1;
    for (size_t i = 0; i < cameras_.size(); ++i) cameras_[i]->registryIndex = static_cast<int>(i);
}
void RenderService::AddLight(Light& l) { AddLightTo(lights_, l); }
// Keeps the order of the rest: BuildFrame lights the scene with the front light, so when that one
// goes the next in line takes over.
void RenderService::RemoveLight(Light& l) { lights_.erase(std::remove(lights_.begin(), lights_.end(), &l), lights_.end()); }
void RenderService::AddParticles(ParticleEffect& p) { AddTo(particles_, p); }
void RenderService::RemoveParticles(ParticleEffect& p) { RemoveFrom(particles_, p); }

void RenderService::PostLateUpdate(World& world, float) {
    // The step comes from the world's clock; the float argument is not used.
    const float dt = world.time().deltaTime;
    // Stop actions may disable objects, which edits the list: apply them after the loop.
    finishedEffects_.clear();
    for (ParticleEffect* p : particles_)
        if (p->Simulate(dt)) finishedEffects_.push_back(p);
    for (ParticleEffect* p : finishedEffects_) p->ApplyStopAction();
}

// Refills a frame that may still hold the previous one's data. Clearing the vectors keeps their
// capacity, so a steady scene soon stops allocating here.
void RenderService::BuildFrame(World&, RenderFrame& frame) {
    Vector2 size = screenSize();
    frame.width = static_cast<int>(size.x);
    frame.height = static_cast<int>(size.y);
    frame.items.clear();
    frame.particles.clear();
    frame.ui = uiSource_;
    frame.overlay = &ui_;
    const bool anyUi = !ui_.empty() || (uiSource_ && !uiSource_->empty());
    // The text layout is first created when there is UI to draw. Once it exists it is passed along
    // even in frames without UI.
    frame.text = anyUi || text_ ? &textLayout() : nullptr;

    frame.ambientSky = settings.ambientSky;
    frame.ambientGround = settings.ambientGround;
    // A starting value: a camera that clears to the skybox replaces it with its horizon colour
    // further down.
    frame.fogColor = settings.fogColor;
    frame.fogStart = settings.fogStart;
    frame.fogEnd = settings.fogEnd;
    frame.shadowDistance = settings.shadowDistance;

    // One light is used, the first in the list; the sun from the settings stands in when there is
    // none. A light's shadows also need the global shadow setting.
    if (!lights_.empty()) {
        const Light* l = lights_.front();
        frame.light.direction = Vector3::Normalize(l->transform().forward());
        frame.light.color = l->color;
        frame.light.intensity = std::max(l->intensity, 0.0f);
        frame.light.shadows = l->shadows && settings.shadows;
        frame.light.shadowStrength = Mathf::Clamp01(l->shadowStrength);
    } else {
        frame.light.direction = Quaternion::Euler(settings.sunEulerAngles) * Vector3::forward();
        frame.light.color = settings.sunColor;
        frame.light.intensity = settings.sunIntensity;
        frame.light.shadows = settings.shadows;
        frame.light.shadowStrength = 0.55f;
    }

    Camera* cam = mainCamera();
    // Without a tagged camera the first in the list is used, so a scene with any camera still
    // draws. With none, frame.camera keeps its old contents and hasCamera must be tested before
    // reading it.
    if (!cam && !cameras_.empty()) cam = cameras_.front();
    frame.hasCamera = cam != nullptr;
    if (cam) {
        RenderCameraData& c = frame.camera;
        c.view = cam->worldToCameraMatrix();
        c.projection = cam->projectionMatrix();
        c.position = cam->transform().position();
        c.forward = cam->transform().forward();
        c.fieldOfView = cam->fieldOfView;
        c.nearPlane = cam->nearClipPlane;
        c.farPlane = cam->farClipPlane;
        c.clearFlags = cam->clearFlags;
        c.background = cam->backgroundColor;
        c.skyTop = cam->skyTopColor;
        c.skyHorizon = cam->skyHorizonColor;
        c.skyGround = cam->skyGroundColor;
        // Distant things fade into the horizon they stand against.
        if (cam->clearFlags == CameraClearFlags::Skybox) frame.fogColor = cam->skyHorizonColor;
    }

    // Static, so the pointers stored in the frame stay valid, and all renderers without a material
    // share one object.
    static const Material kDefaultMaterial(Color{0.85f, 0.85f, 0.85f, 1});
    for (Renderer* r : renderers_) {
        auto* mr = dynamic_cast<MeshRenderer*>(r);
        if (!mr) continue;
        const Mesh* mesh = mr->mesh();
        if (!mesh || mesh->vertexCount() == 0) continue;
        const Matrix4x4& model = mr->transform().localToWorldMatrix();
        const int subs = mesh->subMeshCount();
        for (int s = 0; s < subs; ++s) {
            if (mesh->triangles(s).empty()) continue;
            const Material* m = nullptr;
            // Submeshes beyond the material list reuse its last entry: with 2 materials, submeshes
            // 0 to 3 take 0, 1, 1, 1. The empty test is needed because the index would otherwise
            // be -1. An empty slot falls through to the default material.
            if (!mr->sharedMaterials.empty())
                m = mr->sharedMaterials[static_cast<size_t>(std::min<int>(s, static_cast<int>(mr->sharedMaterials.size()) - 1))].get();
            if (!m) m = &kDefaultMaterial;
            RenderItem item;
            item.mesh = mesh;
            item.material = m;
            item.model = model;
            item.submesh = s;
            item.castShadows = mr->castShadows;
            item.receiveShadows = mr->receiveShadows && m->receiveShadows;
            frame.items.push_back(item);
        }
    }
    for (ParticleEffect* p : particles_)
        if (p->particleCount() > 0) frame.particles.push_back(p);
}

TextLayout& RenderService::textLayout() {
    if (!text_) text_ = std::make_unique<TextLayout>();
    return *text_;
}

// Returns false without touching the frame when there is no device that draws. The text layout
// ends its frame after the device is done, since drawing uses it through frame_.text.
bool RenderService::RenderNow(World& world) {
    if (!device_ || device_->isNull()) return false;
    BuildFrame(world, frame_);
    device_->DrawFrame(frame_);
    device_->Present();
    if (text_) text_->EndFrame();
    drewFrame_ = true;
    return true;
}

// With autoRender off, pictures are made just when RenderNow is called directly.
void RenderService::Render(World& world) {
    if (autoRender) RenderNow(world);
}

bool RenderService::SaveScreenshot(const std::string& path, std::string& error) {
    if (!device_ || device_->isNull()) {
        error = "no render device to take a screenshot from ('" + path + "')";
        return false;
    }
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    // The flag is tested first, so a device that has not drawn since SetDevice is not asked for
    // pixels. ReadPixels supplies the picture's size.
    if (!drewFrame_ || !device_->ReadPixels(rgba, w, h)) {
        error = "no frame has been drawn yet for screenshot '" + path + "'";
        return false;
    }
    return WritePng(path, w, h, rgba, error);
}

int RenderService::lastDrawCalls() const { return device_ ? device_->lastFrameStats().drawCalls : 0; }

// Returns a copy, because the zeroed statistics used without a device are a temporary.
RenderStats RenderService::lastFrameStats() const { return device_ ? device_->lastFrameStats() : RenderStats{}; }

}  // namespace engine
