// engine/render/gl/GlDevice.h — the OpenGL ES 3 render device (internal to engine/render).
//
// Draws into its own framebuffer (multisampled when asked, resolved for read-back), then a surface
// shows it: a window blits and swaps, an offscreen surface does nothing. The GL context must be
// current on the calling thread for the device's whole life.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/RenderDevice.h"

namespace engine {
class Mesh;
class Material;
class Texture;
class TextLayout;
class ParticleEffect;
struct UiDrawItem;
struct UiDrawList;
struct UiQuad;
}  // namespace engine

namespace engine::gl {

// Where the finished frame goes.
class GlSurface {
public:
    virtual ~GlSurface() = default;
    virtual bool MakeCurrent() = 0;
    virtual void DrawableSize(int& width, int& height) = 0;
    // Called with the resolved frame bound as the read framebuffer; windows blit it and swap.
    virtual void Present(unsigned readFramebuffer, int width, int height) = 0;
};

class GlDevice final : public RenderDevice {
public:
    GlDevice(std::unique_ptr<GlSurface> surface, int msaaSamples, int shadowMapSize = 2048);
    ~GlDevice() override;
    bool Init(std::string& error);

    int width() const override { return width_; }
    int height() const override { return height_; }
    void DrawFrame(const RenderFrame& frame) override;
    void Present() override;
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;
    void Finish() override;
    const RenderStats& lastFrameStats() const override { return stats_; }
    // On a CPU rasteriser the device trades a little batching for a much smaller memory peak (see
    // DrawBatch).
    bool softwareRasteriser() const override { return software_; }
    // Triangles a software rasteriser may queue before it is made to draw them [Limit: >= 1].
    static constexpr int kSoftwareQueuedTriangles = 16384;

private:
    struct GpuMesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        uint32_t version = 0;
        std::vector<std::pair<uint32_t, uint32_t>> ranges;  // per submesh: first index, count
        uint64_t lastUsed = 0;
    };
    struct GpuTexture {
        unsigned id = 0;
        uint32_t version = 0;
        uint64_t lastUsed = 0;
    };
    struct BatchKey {
        uint64_t mesh, material;
        int submesh;
        bool receive;
        bool operator==(const BatchKey&) const = default;
    };
    struct BatchKeyHash {
        size_t operator()(const BatchKey& k) const {
            return static_cast<size_t>(k.mesh * 0x9E3779B97F4A7C15ull ^ (k.material << 7) ^
                                       static_cast<uint64_t>(k.submesh << 1) ^ (k.receive ? 1u : 0u));
        }
    };
    struct Batch {
        const Mesh* mesh = nullptr;
        const Material* material = nullptr;
        int submesh = 0;
        bool receive = true;
        std::vector<float> visible;  // 16 floats per instance drawn in the main pass
        std::vector<float> casters;  // 16 floats per instance drawn into the shadow map
        uint64_t lastUsed = 0;
        float sortDistance = 0;
        size_t visibleOffset = 0, casterOffset = 0;  // bytes into the instance buffer
    };
    struct Program {
        unsigned id = 0;
        std::unordered_map<std::string, int> uniforms;
        int U(const char* name);
    };

    bool EnsureTargets(int width, int height, std::string& error);
    void DestroyTargets();
    GpuMesh* MeshFor(const Mesh& mesh);
    unsigned TextureFor(const Texture* texture);
    void UploadAtlas(TextLayout& text);
    void GatherBatches(const RenderFrame& frame, const Matrix4x4& viewProj, const Matrix4x4& lightViewProj);
    void DrawShadowPass(const Matrix4x4& lightViewProj);
    void DrawOpaqueAndTransparent(const RenderFrame& frame, const Matrix4x4& viewProj, const Matrix4x4& lightViewProj);
    void DrawSky(const RenderFrame& frame, const Matrix4x4& viewProj);
    void DrawParticles(const RenderFrame& frame, const Matrix4x4& viewProj);
    void DrawUi(const RenderFrame& frame);
    void DrawWorldUi(const RenderFrame& frame, const Matrix4x4& viewProj);
    // Adds the items' quads to the UI vertex scratch; FlushUi draws and clears it.
    void AppendUi(const std::vector<UiDrawItem>& items, TextLayout* text);
    void FlushUi(const Matrix4x4& toClip, TextLayout* text, bool depthTest);
    void DrawBatch(Batch& batch, bool shadowPass);
    void EvictUnused();
    bool Compile(Program& p, const char* vs, const char* fs, std::string& error);

    std::unique_ptr<GlSurface> surface_;
    int msaa_ = 4;
    int width_ = 0, height_ = 0;
    unsigned msaaFbo_ = 0, msaaColor_ = 0, msaaDepth_ = 0;
    unsigned resolveFbo_ = 0, resolveColor_ = 0, resolveDepth_ = 0;
    unsigned shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 2048;
    unsigned instanceVbo_ = 0;
    unsigned particleVao_ = 0, particleQuadVbo_ = 0, particleVbo_ = 0;
    unsigned uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0;
    unsigned skyVao_ = 0;
    unsigned whiteTex_ = 0, softCircleTex_ = 0, atlasTex_ = 0;
    int atlasSize_ = 0;
    uint32_t atlasVersion_ = 0;
    const TextLayout* atlasOwner_ = nullptr;
    Program lit_, depth_, sky_, particle_, ui_;

    std::unordered_map<uint64_t, GpuMesh> meshes_;
    std::unordered_map<uint64_t, GpuTexture> textures_;
    std::unordered_map<BatchKey, size_t, BatchKeyHash> batchIndex_;
    std::vector<Batch> batches_;
    std::vector<size_t> activeBatches_;
    std::vector<float> instanceData_;
    std::vector<float> particleData_;
    std::vector<float> uiVertices_;
    struct UiRun {
        unsigned texture;
        size_t firstQuad, quadCount;
    };
    std::vector<UiRun> uiRuns_;  // scratch lists reused every frame
    size_t uiQuads_ = 0;
    std::vector<std::pair<float, size_t>> worldCanvasOrder_;
    std::vector<size_t> transparentScratch_;
    std::vector<const ParticleEffect*> effectScratch_;
    uint64_t frame_ = 0;
    bool drew_ = false;
    bool shadowsOn_ = false;
    bool software_ = false;
    int queuedTriangles_ = 0;  // submitted since the last flush (software rasterisers only)
    RenderStats stats_;
};

}  // namespace engine::gl
