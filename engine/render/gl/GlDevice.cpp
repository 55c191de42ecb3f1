/*
 * Draws a RenderFrame with OpenGL ES 3 into framebuffers of its own, which Present then hands to
 * the surface and ReadPixels copies out. Init has to succeed first, since it builds the programs,
 * buffers and targets that the passes use. DrawFrame culls and groups the items into instanced
 * batches, fills the shadow map, then draws opaque batches, sky, transparent batches, particles,
 * world canvases and screen UI, in that order. Both mesh passes read one instance buffer filled by
 * GatherBatches. Meshes and textures are uploaded on first use, cached by serial number, refreshed
 * when their version changes and dropped after long disuse.
 */
#include "engine/render/gl/GlDevice.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/draw/Texture.h"
#include "engine/draw/UiDrawList.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/TextLayout.h"
#include "engine/render/gl/GlShaders.h"

namespace engine::gl {

namespace {

// 12 + 12 + 8 + 4 bytes. The copies and the attribute offsets 0, 12, 24 and 32 in MeshFor have to
// change along with it.
constexpr int kMeshStride = 36;   // position 3 floats, normal 3, uv 2, colour 4 bytes
// Has to equal the sum of the sizes table in Init (2+2+4+2+2+4) and the number of values that
// pushVertex writes.
constexpr int kUiFloats = 16;     // per UI vertex
constexpr int kParticleFloats = 9;  // centre+size 4, colour 4, rotation 1
// EvictUnused looks only every 120 frames, so an entry really goes after 601 to 720 idle frames.
constexpr uint64_t kEvictAfterFrames = 600;
constexpr float kSunStrength = 0.62f;  // diffuse sunlight at intensity 1

// With a buffer bound, GL reads the pointer argument of attribute and index calls as a byte offset
// into that buffer.
const void* Offset(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// For a normalized plane, a*x + b*y + c*z + d is the signed distance of a point, positive on the
// inner side.
struct Plane {
    float a, b, c, d;
};

// Frustum planes of a clip matrix (column-major m[col][row]), normalized, pointing inwards.
void ExtractPlanes(const Matrix4x4& m, Plane out[6]) {
    // A clip coordinate is the dot product of one matrix row with the point, but the matrix is
    // stored by columns, so a row is picked out across the four columns.
    auto row = [&](int r) { return Vector4{m.m[0][r], m.m[1][r], m.m[2][r], m.m[3][r]}; };
    Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    // A point is inside when -w <= x <= w, and likewise for y and z. Written with rows, x >= -w is
    // (r3 + r0)·p >= 0 and x <= w is (r3 - r0)·p >= 0. The order is left, right, bottom, top,
    // near, far.
    Vector4 p[6] = {{r3.x + r0.x, r3.y + r0.y, r3.z + r0.z, r3.w + r0.w}, {r3.x - r0.x, r3.y - r0.y, r3.z - r0.z, r3.w - r0.w},
                    {r3.x + r1.x, r3.y + r1.y, r3.z + r1.z, r3.w + r1.w}, {r3.x - r1.x, r3.y - r1.y, r3.z - r1.z, r3.w - r1.w},
                    {r3.x + r2.x, r3.y + r2.y, r3.z + r2.z, r3.w + r2.w}, {r3.x - r2.x, r3.y - r2.y, r3.z - r2.z, r3.w - r2.w}};
    for (int i = 0; i < 6; ++i) {
        float len = std::sqrt(p[i].x * p[i].x + p[i].y * p[i].y + p[i].z * p[i].z);
        // A plane without a usable normal is left unscaled instead of being divided by nearly
        // zero.
        if (len < 1e-12f) len = 1;
        out[i] = {p[i].x / len, p[i].y / len, p[i].z / len, p[i].w / len};
    }
}

// Rejects a sphere only when it lies wholly behind one plane: with radius 2, a centre 3 units
// behind is dropped and one 1 unit behind is kept. A sphere near a frustum corner can pass
// although it is outside, which costs a draw but loses nothing visible.
bool SphereVisible(const Plane planes[6], Vector3 c, float r) {
    for (int i = 0; i < 6; ++i)
        if (planes[i].a * c.x + planes[i].b * c.y + planes[i].c * c.z + planes[i].d < -r) return false;
    return true;
}

void SetVec3(int loc, Vector3 v) { glUniform3f(loc, v.x, v.y, v.z); }
void SetColor3(int loc, Color c) { glUniform3f(loc, c.r, c.g, c.b); }

// Uploads RGBA pixels as a new texture that the caller has to delete. The texture is left bound on
// the active unit, replacing what was bound there. With `nearest` set, `mipmaps` has no effect.
unsigned MakeTexture(int w, int h, const uint8_t* rgbaBottomFirst, bool mipmaps, bool repeat, bool nearest) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgbaBottomFirst);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    // A mipmapping filter needs every level down to 1x1; with one missing the texture is
    // incomplete and samples as black. That is why the loop below runs to the very end of the
    // chain.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    nearest ? GL_NEAREST : (mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    if (mipmaps && !nearest) {
        // Mip levels averaged on the CPU: glGenerateMipmap runs a blit shader, which on Mesa's software
        // rasteriser compiles a pipeline of its own (some megabytes) for a few small images.
        std::vector<uint8_t> level(rgbaBottomFirst, rgbaBottomFirst + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        std::vector<uint8_t> next;
        int lw = w, lh = h;
        // Each level halves both sides, rounding down but not below 1, as GL prescribes: 8x2 gives
        // 4x1, 2x1 and 1x1.
        for (int mip = 1; lw > 1 || lh > 1; ++mip) {
            const int nw = std::max(1, lw / 2), nh = std::max(1, lh / 2);
            next.assign(static_cast<size_t>(nw) * static_cast<size_t>(nh) * 4, 0);
            for (int y = 0; y < nh; ++y)
                for (int x = 0; x < nw; ++x)
                    for (int c = 0; c < 4; ++c) {
                        int sum = 0;
                        for (int dy = 0; dy < 2; ++dy)
                            for (int dx = 0; dx < 2; ++dx) {
                                // The clamp matters once one side has shrunk to 1: there the
                                // second sample would lie outside the level, so the only row or
                                // column is read twice.
                                const int sx = std::min(2 * x + dx, lw - 1), sy = std::min(2 * y + dy, lh - 1);
                                sum += level[(static_cast<size_t>(sy) * static_cast<size_t>(lw) + static_cast<size_t>(sx)) * 4 +
                                             static_cast<size_t>(c)];
                            }
                        // Adding 2 before the division rounds to nearest: a sum of 10 gives 3, and
                        // the largest sum, 1020, gives 255.
                        next[(static_cast<size_t>(y) * static_cast<size_t>(nw) + static_cast<size_t>(x)) * 4 +
                             static_cast<size_t>(c)] = static_cast<uint8_t>((sum + 2) / 4);
                    }
            glTexImage2D(GL_TEXTURE_2D, mip, GL_RGBA8, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE, next.data());
            level.swap(next);
            lw = nw;
            lh = nh;
        }
    }
    return id;
}

}  // namespace

// Looks a uniform's location up once per name and remembers it. A name the program doesn't have is
// remembered as -1, which glUniform calls silently ignore. The locations belong to the linked
// program in `id`, so they would be stale if another program were put there.
int GlDevice::Program::U(const char* name) {
    auto it = uniforms.find(name);
    if (it != uniforms.end()) return it->second;
    int loc = glGetUniformLocation(id, name);
    uniforms.emplace(name, loc);
    return loc;
}

// The shadow map size is limited here, while the sample count is limited in EnsureTargets, where a
// context exists to ask for the driver's maximum.
GlDevice::GlDevice(std::unique_ptr<GlSurface> surface, int msaaSamples, int shadowMapSize)
    : surface_(std::move(surface)), msaa_(msaaSamples), shadowSize_(std::clamp(shadowMapSize, 256, 4096)) {}

GlDevice::~GlDevice() {
    // GL deletes names in whichever context is current, so ours has to be current before any of
    // the calls below. surface_ itself is destroyed only after this body.
    surface_->MakeCurrent();
    for (auto& [k, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
    DestroyTargets();
    // GL ignores the name 0 in these calls, so a device whose Init stopped halfway can be
    // destroyed in the same way.
    GLuint buffers[] = {instanceVbo_, particleQuadVbo_, particleVbo_, uiVbo_, uiIbo_};
    glDeleteBuffers(5, buffers);
    GLuint vaos[] = {particleVao_, uiVao_, skyVao_};
    glDeleteVertexArrays(3, vaos);
    GLuint texs[] = {whiteTex_, softCircleTex_, atlasTex_, shadowTex_};
    glDeleteTextures(4, texs);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    for (Program* p : {&lit_, &depth_, &sky_, &particle_, &ui_})
        if (p->id) glDeleteProgram(p->id);
}

// Builds a program from two shader sources. On failure it returns false with the driver's log in
// `error`; after a failed link p.id stays set and the destructor deletes the program.
bool GlDevice::Compile(Program& p, const char* vs, const char* fs, std::string& error) {
    // Returns 0 on failure, which is never the name of a shader, after putting the stage and the
    // compiler's message in `error`.
    auto stage = [&](GLenum type, const char* src) -> GLuint {
        GLuint s = glCreateShader(type);
        glShaderSource(s, 1, &src, nullptr);
        glCompileShader(s);
        GLint ok = 0;
        glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[2048] = {};
            glGetShaderInfoLog(s, sizeof log, nullptr, log);
            error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
            glDeleteShader(s);
            return 0;
        }
        return s;
    };
    GLuint v = stage(GL_VERTEX_SHADER, vs);
    if (!v) return false;
    GLuint f = stage(GL_FRAGMENT_SHADER, fs);
    if (!f) {
        glDeleteShader(v);
        return false;
    }
    p.id = glCreateProgram();
    glAttachShader(p.id, v);
    glAttachShader(p.id, f);
    glLinkProgram(p.id);
    // The shaders are still attached, so GL only marks them here and frees them together with the
    // program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
        error = std::string("shader link: ") + log;
        return false;
    }
    return true;
}

bool GlDevice::Init(std::string& error) {
    if (!surface_->MakeCurrent()) {
        error = "cannot make the GL context current";
        return false;
    }
    // Mesa's CPU rasterisers name themselves in GL_RENDERER ("llvmpipe (LLVM 15.0.6, 256 bits)",
    // "softpipe"); every GPU driver names its chip.
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string rendererName = renderer ? renderer : "";
    // Decides whether DrawBatch splits large batches and flushes between the pieces, and whether
    // DrawFrame flushes at the end.
    software_ = rendererName.find("llvmpipe") != std::string::npos || rendererName.find("softpipe") != std::string::npos;
    // The chain stops at the first program that fails, so `error` holds the message of that one.
    if (!Compile(lit_, kLitVertex, kLitFragment, error) || !Compile(depth_, kDepthVertex, kDepthFragment, error) ||
        !Compile(sky_, kSkyVertex, kSkyFragment, error) ||
        !Compile(particle_, kParticleVertex, kParticleFragment, error) ||
        !Compile(ui_, kUiVertex, kUiFragment, error))
        return false;

    glGenBuffers(1, &instanceVbo_);
    // One white pixel is bound wherever a material or UI quad has no texture, so the programs
    // always have something to sample.
    const uint8_t white[4] = {255, 255, 255, 255};
    whiteTex_ = MakeTexture(1, 1, white, false, true, true);
    {
        auto circle = Texture::SoftCircle(64);
        // Used for particle effects without a texture of their own. It is uploaded as it is,
        // without the row flip that TextureFor does.
        softCircleTex_ = MakeTexture(circle->width(), circle->height(), circle->pixels().data(), true, false, false);
    }

    // Shadow map: depth texture compared in the shader (hardware 2x2 filtering plus our 3x3 taps).
    glGenTextures(1, &shadowTex_);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With this mode a lookup returns the result of comparing a reference depth with the stored
    // one, not the depth itself; GL_LEQUAL passes where the reference is no farther than the
    // stored depth.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    // This framebuffer has depth and no colour image, so drawing and reading of colour are
    // switched off for it.
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "shadow framebuffer incomplete";
        return false;
    }

    // Particles: a unit quad plus a per-instance stream.
    const float quad[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
    glGenVertexArrays(1, &particleVao_);
    glBindVertexArray(particleVao_);
    glGenBuffers(1, &particleQuadVbo_);
    // glVertexAttribPointer records the buffer that is bound at the time of the call. The quad's
    // buffer therefore has to be bound for attribute 0 and the particle buffer for attributes 1 to
    // 3.
    glBindBuffer(GL_ARRAY_BUFFER, particleQuadVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, Offset(0));
    glGenBuffers(1, &particleVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    const GLsizei ps = kParticleFloats * 4;
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, ps, Offset(0));
    // A divisor of 1 advances the attribute once per particle instead of once per corner;
    // attribute 0 keeps the default and walks the six corners for each particle.
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, ps, Offset(16));
    glVertexAttribDivisor(2, 1);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, ps, Offset(32));
    glVertexAttribDivisor(3, 1);

    // UI: interleaved float vertices, quads through a shared index pattern.
    glGenVertexArrays(1, &uiVao_);
    glBindVertexArray(uiVao_);
    glGenBuffers(1, &uiVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    const GLsizei us = kUiFloats * 4;
    // Components per attribute, in the order pushVertex writes them. The running byte offsets come
    // to 0, 8, 16, 32, 40 and 48, and the total to the 64-byte stride.
    const int sizes[6] = {2, 2, 4, 2, 2, 4};
    size_t off = 0;
    for (int i = 0; i < 6; ++i) {
        glEnableVertexAttribArray(static_cast<GLuint>(i));
        glVertexAttribPointer(static_cast<GLuint>(i), sizes[i], GL_FLOAT, GL_FALSE, us, Offset(off));
        off += static_cast<size_t>(sizes[i]) * 4;
    }
    glGenBuffers(1, &uiIbo_);
    // The index buffer binding is part of the vertex array's state, so it is made while uiVao_ is
    // bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);

    // No attributes are set up for this one: DrawSky draws three vertices without any buffer, and
    // binding an array of its own keeps it clear of the others' state.
    glGenVertexArrays(1, &skyVao_);
    glBindVertexArray(0);

    int w = 0, h = 0;
    surface_->DrawableSize(w, h);
    if (!EnsureTargets(w, h, error)) return false;
    // GL keeps errors until they are asked for, so this one check covers the setup calls above.
    if (glGetError() != GL_NO_ERROR) {
        error = "GL error while setting up the renderer";
        return false;
    }
    return true;
}

// Deletes both framebuffers and their buffers. Zeroing the names makes a second call harmless, and
// a zero msaaFbo_ is also how DrawFrame knows that it draws without multisampling.
void GlDevice::DestroyTargets() {
    GLuint fbos[] = {msaaFbo_, resolveFbo_};
    glDeleteFramebuffers(2, fbos);
    GLuint rbs[] = {msaaColor_, msaaDepth_, resolveColor_, resolveDepth_};
    glDeleteRenderbuffers(4, rbs);
    msaaFbo_ = resolveFbo_ = msaaColor_ = msaaDepth_ = resolveColor_ = resolveDepth_ = 0;
}

// Keeps the render targets at the size of the surface and rebuilds them when it changes. The clamp
// gives a surface that reports 0x0 a 1x1 target.
bool GlDevice::EnsureTargets(int w, int h, std::string& error) {
    w = std::clamp(w, 1, 8192);
    h = std::clamp(h, 1, 8192);
    // resolveFbo_ is part of the test so that the first call builds the targets whatever size is
    // stored.
    if (w == width_ && h == height_ && resolveFbo_) return true;
    DestroyTargets();
    width_ = w;
    height_ = h;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    int samples = std::min(msaa_, static_cast<int>(maxSamples));
    // Makes one framebuffer with colour and, if `depth` is given, a depth buffer of the same size
    // and sample count. A sample count of 0 gives ordinary single-sample storage, so both targets
    // can go through here.
    auto makeFbo = [&](GLuint& fbo, GLuint& color, GLuint* depth, int s) {
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        if (depth) {
            glGenRenderbuffers(1, depth);
            glBindRenderbuffer(GL_RENDERBUFFER, *depth);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_DEPTH_COMPONENT24, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, *depth);
        }
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    };
    if (samples > 1 && !makeFbo(msaaFbo_, msaaColor_, &msaaDepth_, samples)) {
        // Multisampling is a nicety: fall back to drawing straight into the single-sample target.
        DestroyTargets();
    }
    // The resolve target only receives the multisampled colour; it needs depth of its own when the
    // frame is drawn straight into it (a depth buffer the size of the screen, 10 MB at 2400x1080).
    if (!makeFbo(resolveFbo_, resolveColor_, msaaFbo_ ? nullptr : &resolveDepth_, 0)) {
        error = "framebuffer " + std::to_string(w) + "x" + std::to_string(h) + " incomplete";
        return false;
    }
    return true;
}

// Returns the GPU copy of a mesh, uploading it when the mesh is new or its version has changed. A
// changed mesh keeps its GL names and only gets new contents. lastUsed is refreshed on every call,
// which keeps drawn meshes from being evicted.
GlDevice::GpuMesh* GlDevice::MeshFor(const Mesh& mesh) {
    GpuMesh& g = meshes_[mesh.serial()];
    g.lastUsed = frame_;
    if (g.vao && g.version == mesh.version()) return &g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    g.version = mesh.version();
    const auto& v = mesh.vertices();
    const auto& n = mesh.normals();
    const auto& uv = mesh.uv();
    const auto& col = mesh.colors();
    std::vector<uint8_t> data(v.size() * kMeshStride);
    for (size_t i = 0; i < v.size(); ++i) {
        // Starts from defaults, normal pointing up and uv zero. A mesh array is used only if it
        // has exactly one entry per vertex, so missing or mismatched arrays leave the defaults in
        // place; colour falls back to white in the same way.
        float f[8] = {v[i].x, v[i].y, v[i].z, 0, 1, 0, 0, 0};
        if (n.size() == v.size()) {
            f[3] = n[i].x;
            f[4] = n[i].y;
            f[5] = n[i].z;
        }
        if (uv.size() == v.size()) {
            f[6] = uv[i].x;
            f[7] = uv[i].y;
        }
        uint8_t c[4] = {255, 255, 255, 255};
        if (col.size() == v.size()) {
            const Color& cc = col[i];
            // Clamping first keeps the value within a byte; 0.5 becomes 127.5 and rounds to 128.
            c[0] = static_cast<uint8_t>(std::lround(Mathf::Clamp01(cc.r) * 255));
            c[1] = static_cast<uint8_t>(std::lround(Mathf::Clamp01(cc.g) * 255));
            c[2] = static_cast<uint8_t>(std::lround(Mathf::Clamp01(cc.b) * 255));
            c[3] = static_cast<uint8_t>(std::lround(Mathf::Clamp01(cc.a) * 255));
        }
        std::memcpy(&data[i * kMeshStride], f, 32);
        std::memcpy(&data[i * kMeshStride + 32], c, 4);
    }
    std::vector<uint32_t> indices;
    // All submeshes share one index buffer, and each range holds its first index and its index
    // count. Submeshes of 6 and 3 indices give (0, 6) and (6, 3); an empty one gets a count of 0,
    // which DrawBatch skips.
    g.ranges.clear();
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        const auto& tris = mesh.triangles(s);
        g.ranges.emplace_back(static_cast<uint32_t>(indices.size()), static_cast<uint32_t>(tris.size()));
        for (int32_t t : tris) indices.push_back(static_cast<uint32_t>(t));
    }
    // Bound before the buffers, because the index buffer binding and the attribute setup are
    // recorded in whichever vertex array is bound.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size()), data.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kMeshStride, Offset(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, kMeshStride, Offset(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kMeshStride, Offset(24));
    glEnableVertexAttribArray(3);
    // GL_TRUE turns the bytes 0..255 into 0..1 for the shader.
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, kMeshStride, Offset(32));
    // Attributes 4 to 7 take the four columns of the instance's model matrix, one matrix per
    // instance. Their pointers are left to DrawBatch, since the place in the instance buffer
    // differs with each draw.
    for (GLuint i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(4 + i);
        glVertexAttribDivisor(4 + i, 1);
    }
    // Unbinding keeps later index buffer binds from changing this mesh's vertex array.
    glBindVertexArray(0);
    return &g;
}

// Returns the GL name of a texture, uploading it when it is new or its version has changed. A
// cached texture is not bound here, so callers bind the result themselves. Wrap and filter are
// read only at upload.
unsigned GlDevice::TextureFor(const Texture* t) {
    if (!t) return whiteTex_;
    GpuTexture& g = textures_[t->serial()];
    g.lastUsed = frame_;
    if (g.id && g.version == t->version()) return g.id;
    if (g.id) glDeleteTextures(1, &g.id);
    // Our images keep the top row first; GL's first row is v = 0, the bottom.
    const int w = t->width(), h = t->height();
    std::vector<uint8_t> flipped(t->pixels().size());
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    // The first row sent takes the image's last: with a height of 4, row 0 comes from row 3.
    for (int y = 0; y < h; ++y)
        std::memcpy(&flipped[static_cast<size_t>(y) * rowBytes], &t->pixels()[static_cast<size_t>(h - 1 - y) * rowBytes],
                    rowBytes);
    g.id = MakeTexture(w, h, flipped.data(), true, t->wrap == TextureWrap::Repeat, t->filter == TextureFilter::Point);
    g.version = t->version();
    return g.id;
}

// Brings the glyph atlas texture up to date. The first use, another atlas size or another
// TextLayout means a whole new texture; otherwise only the rows marked as changed are sent, and
// nothing at all if the version is the same. Rows go up unflipped, and AppendUi turns the uvs over
// to match.
void GlDevice::UploadAtlas(TextLayout& text) {
    GlyphAtlas& atlas = text.atlas();
    if (!atlasTex_ || atlasSize_ != atlas.size() || atlasOwner_ != &text) {
        if (atlasTex_) glDeleteTextures(1, &atlasTex_);
        glGenTextures(1, &atlasTex_);
        glBindTexture(GL_TEXTURE_2D, atlasTex_);
        // The atlas has one byte per pixel. With GL's default alignment of 4, a row length that
        // isn't a multiple of 4 would be read with padding that isn't there. The default is put
        // back afterwards for the other uploads.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.size(), atlas.size(), 0, GL_RED, GL_UNSIGNED_BYTE,
                     atlas.pixels().data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        atlasSize_ = atlas.size();
        atlasOwner_ = &text;
        atlasVersion_ = atlas.version();
        atlas.ClearDirty();
        return;
    }
    if (atlasVersion_ == atlas.version()) return;
    glBindTexture(GL_TEXTURE_2D, atlasTex_);
    // The changed rows run from dirtyTop up to but not including dirtyBottom: 10 and 14 send four
    // full-width rows, starting 10 * size bytes into the pixels.
    if (atlas.dirtyTop() < atlas.dirtyBottom()) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, atlas.dirtyTop(), atlas.size(), atlas.dirtyBottom() - atlas.dirtyTop(),
                        GL_RED, GL_UNSIGNED_BYTE,
                        atlas.pixels().data() + static_cast<size_t>(atlas.dirtyTop()) * static_cast<size_t>(atlas.size()));
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
    atlas.ClearDirty();
    atlasVersion_ = atlas.version();
}

// Sorts the frame's items into batches that share mesh, material, submesh and shadow receiving,
// and keeps separate matrix lists for the view and for the shadow map. shadowsOn_ has to be set
// before this runs. Afterwards activeBatches_ lists the batches used this frame, and every active
// batch knows its offsets in the instance buffer.
void GlDevice::GatherBatches(const RenderFrame& frame, const Matrix4x4& viewProj, const Matrix4x4& lightViewProj) {
    Plane view[6], shadow[6];
    ExtractPlanes(viewProj, view);
    ExtractPlanes(lightViewProj, shadow);
    // Only the batches of the last frame can have anything in their lists. Clearing keeps the
    // memory for reuse, and it has to come before activeBatches_ is emptied, which would lose
    // track of them.
    for (size_t i : activeBatches_) {
        batches_[i].visible.clear();
        batches_[i].casters.clear();
    }
    activeBatches_.clear();
    for (const RenderItem& item : frame.items) {
        const Bounds& lb = item.mesh->bounds();
        Vector3 centre = item.model.MultiplyPoint3x4(lb.center);
        float sx = item.model.GetColumn3(0).magnitude(), sy = item.model.GetColumn3(1).magnitude(),
              sz = item.model.GetColumn3(2).magnitude();
        // The largest axis scale is applied to the whole radius, so the sphere still encloses a
        // mesh that is stretched unevenly. Extents of (1, 2, 2) give 3, and a scale of (1, 1, 2)
        // makes that 6.
        float radius = lb.extents.magnitude() * std::max(sx, std::max(sy, sz));
        bool inView = SphereVisible(view, centre, radius);
        // Tested apart from the view, because something outside the picture can still throw a
        // shadow into it. Transparent materials cast none.
        bool casts = shadowsOn_ && item.castShadows && item.material->renderMode == RenderMode::Opaque &&
                     SphereVisible(shadow, centre, radius);
        if (!inView && !casts) continue;
        BatchKey key{item.mesh->serial(), item.material->serial(), item.submesh, item.receiveShadows};
        // The index offered is the one the next batch will have, so when the key is new the batch
        // appended right after lands exactly there.
        auto [it, inserted] = batchIndex_.try_emplace(key, batches_.size());
        if (inserted) batches_.emplace_back();
        Batch& b = batches_[it->second];
        // The mark frame_ + 1 shows whether the batch has already been listed this frame; without
        // it a batch with several items would be listed, and drawn, several times. EvictUnused
        // measures age from the same shifted value.
        if (b.lastUsed != frame_ + 1) {
            activeBatches_.push_back(it->second);
            b.lastUsed = frame_ + 1;
        }
        // The key holds serial numbers and not addresses, so the pointers are renewed from the
        // current frame's items before they are used.
        b.mesh = item.mesh;
        b.material = item.material;
        b.submesh = item.submesh;
        b.receive = item.receiveShadows;
        if (inView) {
            b.visible.insert(b.visible.end(), item.model.data(), item.model.data() + 16);
            // True only just after the first matrix, 16 floats, went in: the distance of the first
            // visible instance stands for the whole batch when transparent batches are sorted.
            if (b.visible.size() == 16) b.sortDistance = Vector3::Distance(centre, frame.camera.position);
        }
        if (casts) b.casters.insert(b.casters.end(), item.model.data(), item.model.data() + 16);
    }
    // One upload for every batch of both passes.
    instanceData_.clear();
    for (size_t i : activeBatches_) {
        Batch& b = batches_[i];
        // Offsets are in bytes and the list holds floats, hence the 4. If the first batch has two
        // visible items and one caster, its visible matrices start at 0, its casters at 128, and
        // the next batch starts at 192.
        b.visibleOffset = instanceData_.size() * 4;
        instanceData_.insert(instanceData_.end(), b.visible.begin(), b.visible.end());
        b.casterOffset = instanceData_.size() * 4;
        instanceData_.insert(instanceData_.end(), b.casters.begin(), b.casters.end());
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // Giving the buffer new storage each frame lets the driver keep the old contents for draws
    // that are still pending, instead of waiting for them.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData_.size() * 4), instanceData_.data(),
                 GL_STREAM_DRAW);
}

// Draws all instances of a batch for one pass. The caller must have bound the program, and for the
// lit pass the material as well. A batch with nothing in this pass's list, or whose submesh
// doesn't exist or is empty, draws nothing.
void GlDevice::DrawBatch(Batch& b, bool shadowPass) {
    const std::vector<float>& list = shadowPass ? b.casters : b.visible;
    if (list.empty()) return;
    GpuMesh* g = MeshFor(*b.mesh);
    if (static_cast<size_t>(b.submesh) >= g->ranges.size()) return;
    auto [first, count] = g->ranges[static_cast<size_t>(b.submesh)];
    if (count == 0) return;
    // Has to come after MeshFor, which leaves no vertex array bound when it uploads.
    glBindVertexArray(g->vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const size_t base = shadowPass ? b.casterOffset : b.visibleOffset;
    const auto instances = static_cast<GLsizei>(list.size() / 16);
    const auto meshTriangles = static_cast<int>(count / 3);
    // A software rasteriser bins every triangle of the frame before it draws any: the bubble field
    // alone (150,000 triangles) held about 24 MB of binned triangles at the memory peak. Cutting big
    // batches into pieces and flushing between them draws the queue as it goes, in the same order,
    // so the picture is the same. A GPU gets whole batches and no flushes (a flush mid-frame costs a
    // tiled phone GPU a reload of its tiles).
    const GLsizei perPiece = software_ ? std::max(1, kSoftwareQueuedTriangles / std::max(meshTriangles, 1)) : instances;
    for (GLsizei firstInstance = 0; firstInstance < instances; firstInstance += perPiece) {
        const GLsizei n = std::min(perPiece, instances - firstInstance);
        if (software_) {
            // The count carries over from batch to batch and from the shadow pass into the lit
            // one, so many small batches trigger a flush just as one big batch does. With nothing
            // queued a flush is pointless, even before an oversized piece.
            if (queuedTriangles_ > 0 && queuedTriangles_ + n * meshTriangles > kSoftwareQueuedTriangles) {
                glFlush();
                queuedTriangles_ = 0;
            }
            queuedTriangles_ += n * meshTriangles;
            if (firstInstance > 0) ++stats_.splitDraws;
        }
        // A matrix takes 64 bytes. OpenGL ES 3.0 has no draw call that starts at a later instance,
        // so the four column pointers are moved to the first matrix of the piece instead.
        const size_t instanceBase = base + static_cast<size_t>(firstInstance) * 64;
        for (GLuint i = 0; i < 4; ++i)
            glVertexAttribPointer(4 + i, 4, GL_FLOAT, GL_FALSE, 64, Offset(instanceBase + i * 16));
        // The range's start is counted in indices of 4 bytes each.
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT, Offset(first * 4u), n);
    }
    // Counts the batch once, however many pieces it was cut into; the extra pieces show in
    // splitDraws. Triangles add up over both passes, instances and batches only over the visible
    // one.
    ++stats_.drawCalls;
    stats_.triangles += meshTriangles * instances;
    if (!shadowPass) {
        stats_.instances += instances;
        ++stats_.batches;
    }
}

// Draws the casters' depth as seen from the light. The map is cleared even when shadows are off,
// so no shadows of an earlier frame stay in it.
void GlDevice::DrawShadowPass(const Matrix4x4& lightViewProj) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    // glClear obeys the depth mask, so writing has to be on before the clear.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    if (!shadowsOn_) return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);  // thin and open meshes (planes, domes) cast from both sides
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth slightly away from the light, so lit surfaces don't shadow
    // themselves in stripes through limited precision. It is switched off again below, or the
    // depth of the visible pass would be shifted too.
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(depth_.id);
    glUniformMatrix4fv(depth_.U("uLightViewProj"), 1, GL_FALSE, lightViewProj.data());
    for (size_t i : activeBatches_) DrawBatch(batches_[i], true);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// Fills the background once the opaque batches are drawn, so the depth test skips pixels they
// already cover. It leaves its own program bound and culling off, so whatever draws next has to
// set both again.
void GlDevice::DrawSky(const RenderFrame& frame, const Matrix4x4& viewProj) {
    if (!frame.hasCamera || frame.camera.clearFlags != CameraClearFlags::Skybox) return;
    glUseProgram(sky_.id);
    // The inverse leads from clip space back to the world, which is what a view direction per
    // pixel is worked out from.
    glUniformMatrix4fv(sky_.U("uInvViewProj"), 1, GL_FALSE, viewProj.inverse().data());
    SetVec3(sky_.U("uCameraPos"), frame.camera.position);
    SetColor3(sky_.U("uTop"), frame.camera.skyTop);
    SetColor3(sky_.U("uHorizon"), frame.camera.skyHorizon);
    SetColor3(sky_.U("uGround"), frame.camera.skyGround);
    // The light's direction is the way the light travels, so its negative points towards the sun.
    SetVec3(sky_.U("uSunDir"), -frame.light.direction);
    SetColor3(sky_.U("uSunColor"), frame.light.color * frame.light.intensity);
    glEnable(GL_DEPTH_TEST);
    // GL_LESS would reject a fragment that lies exactly at the cleared depth; GL_LEQUAL lets it
    // through.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    glDepthMask(GL_TRUE);
}

// Opaque batches go first and write depth, the sky fills what is left, and transparent batches
// blend over both. Particles and UI follow later from DrawFrame.
void GlDevice::DrawOpaqueAndTransparent(const RenderFrame& frame, const Matrix4x4& viewProj,
                                        const Matrix4x4& lightViewProj) {
    glUseProgram(lit_.id);
    glUniformMatrix4fv(lit_.U("uViewProj"), 1, GL_FALSE, viewProj.data());
    glUniformMatrix4fv(lit_.U("uLightViewProj"), 1, GL_FALSE, lightViewProj.data());
    SetVec3(lit_.U("uLightDir"), frame.light.direction);
    // Light and ambient add up to about 1 on a surface facing the sun, so bright colours keep their
    // shading instead of clipping flat.
    SetColor3(lit_.U("uLightColor"), frame.light.color * (frame.light.intensity * kSunStrength));
    SetColor3(lit_.U("uAmbientSky"), frame.ambientSky);
    SetColor3(lit_.U("uAmbientGround"), frame.ambientGround);
    SetVec3(lit_.U("uCameraPos"), frame.camera.position);
    SetColor3(lit_.U("uFogColor"), frame.fogColor);
    glUniform2f(lit_.U("uFog"), frame.fogStart, frame.fogEnd);
    // A strength of 0 switches shadows off in the same program, without a second shader variant.
    glUniform1f(lit_.U("uShadowStrength"), shadowsOn_ ? frame.light.shadowStrength : 0.0f);
    glUniform1f(lit_.U("uShadowTexel"), 1.0f / static_cast<float>(shadowSize_));
    // Samplers take texture unit numbers, not texture names: 0 for the material's texture and 1
    // for the shadow map.
    glUniform1i(lit_.U("uTexture"), 0);
    glUniform1i(lit_.U("uShadowMap"), 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    // Unit 0 has to be active again, because textures bound from here on go to the active unit.
    glActiveTexture(GL_TEXTURE0);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // clockwise front faces, as our meshes are wound

    // Sets the material's uniforms and texture, then draws the batch's visible instances. lit_
    // must be the bound program, since glUniform calls act on the current one.
    auto drawWithMaterial = [&](Batch& b) {
        const Material& m = *b.material;
        glUniform4f(lit_.U("uColor"), m.color.r, m.color.g, m.color.b, m.color.a);
        glUniform4f(lit_.U("uUvTransform"), m.mainTextureScale.x, m.mainTextureScale.y, m.mainTextureOffset.x,
                    m.mainTextureOffset.y);
        // Four separate settings share one vector: gloss, rim light, an unlit flag and a shadow
        // receiving flag.
        glUniform4f(lit_.U("uSurface"), Mathf::Clamp01(m.glossiness), Mathf::Clamp01(m.rimLight), m.unlit ? 1.0f : 0.0f,
                    b.receive ? 1.0f : 0.0f);
        SetColor3(lit_.U("uEmission"), m.emission);
        glBindTexture(GL_TEXTURE_2D, TextureFor(m.mainTexture.get()));
        DrawBatch(b, false);
    };

    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    for (size_t i : activeBatches_)
        if (batches_[i].material->renderMode == RenderMode::Opaque) drawWithMaterial(batches_[i]);

    DrawSky(frame, viewProj);

    // Transparent batches far to near, blended, without writing depth.
    std::vector<size_t>& transparent = transparentScratch_;
    transparent.clear();
    for (size_t i : activeBatches_)
        if (batches_[i].material->renderMode == RenderMode::Transparent && !batches_[i].visible.empty())
            transparent.push_back(i);
    if (transparent.empty()) return;
    // Larger distances come first: 3, 9 and 5 are drawn as 9, 5, 3. Only whole batches are
    // ordered; instances inside one keep the order in which they were gathered.
    std::sort(transparent.begin(), transparent.end(),
              [&](size_t a, size_t b) { return batches_[a].sortDistance > batches_[b].sortDistance; });
    // DrawSky may have bound its own program and changed culling and the depth test, so all of
    // that is set again.
    glUseProgram(lit_.id);
    glEnable(GL_BLEND);
    // Colour blends by source alpha, while alpha accumulates as coverage: 0.5 drawn over 0.5 gives
    // 0.5 + 0.5 * 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glEnable(GL_CULL_FACE);
    glDepthFunc(GL_LESS);
    for (size_t i : transparent) drawWithMaterial(batches_[i]);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Draws the particles as quads that face the camera, tested against the scene's depth but not
// writing it, so they don't cut holes into one another.
void GlDevice::DrawParticles(const RenderFrame& frame, const Matrix4x4& viewProj) {
    if (frame.particles.empty()) return;
    const Matrix4x4 camWorld = frame.camera.view.inverse();
    // The first two columns of the camera's world matrix are its right and up axes. Spanning the
    // quads with them keeps every particle parallel to the screen, and normalizing takes out any
    // scale.
    const Vector3 right = Vector3::Normalize(camWorld.GetColumn3(0));
    const Vector3 up = Vector3::Normalize(camWorld.GetColumn3(1));
    glUseProgram(particle_.id);
    glUniformMatrix4fv(particle_.U("uViewProj"), 1, GL_FALSE, viewProj.data());
    SetVec3(particle_.U("uCameraRight"), right);
    SetVec3(particle_.U("uCameraUp"), up);
    glUniform1i(particle_.U("uTexture"), 0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBindVertexArray(particleVao_);
    // One draw per run of effects that share texture and blending; the list is short.
    std::vector<const ParticleEffect*>& effects = effectScratch_;
    effects.assign(frame.particles.begin(), frame.particles.end());
    // false sorts before true, so blended effects come before additive ones. Comparing texture
    // addresses only brings equal textures together, and the stable sort keeps the frame's order
    // among effects that match in both.
    std::stable_sort(effects.begin(), effects.end(), [](const ParticleEffect* a, const ParticleEffect* b) {
        if (a->additive != b->additive) return a->additive < b->additive;
        return a->texture.get() < b->texture.get();
    });
    size_t i = 0;
    while (i < effects.size()) {
        size_t j = i;
        particleData_.clear();
        // Collects the effects i to j - 1 with the same state into one instance stream; the next
        // run then starts at j.
        while (j < effects.size() && effects[j]->additive == effects[i]->additive &&
               effects[j]->texture == effects[i]->texture) {
            const ParticleEffect& e = *effects[j];
            // Particles of a world-space effect are already in world coordinates; those of any
            // other effect move along with its transform.
            const Matrix4x4* local = e.worldSpace ? nullptr : &e.transform().localToWorldMatrix();
            for (const auto& p : e.particles()) {
                // A lifetime of zero counts as finished and avoids the division. At age 1 of 4, t
                // is 0.25, so a size of 2 with an end scale of 3 becomes 2 * 1.5 = 3.
                float t = p.lifetime > 0 ? p.age / p.lifetime : 1;
                Color c = Color::Lerp(e.startColor, e.endColor, t);
                float size = p.size * Mathf::LerpUnclamped(1.0f, e.endSizeScale, t);
                Vector3 pos = local ? local->MultiplyPoint3x4(p.position) : p.position;
                const float v[kParticleFloats] = {pos.x, pos.y, pos.z, size, c.r, c.g, c.b, c.a,
                                                  p.rotation * Mathf::Deg2Rad};
                particleData_.insert(particleData_.end(), v, v + kParticleFloats);
            }
            ++j;
        }
        const GLsizei count = static_cast<GLsizei>(particleData_.size() / kParticleFloats);
        if (count > 0) {
            // Additive effects only brighten what is behind them, so their order among themselves
            // doesn't matter; the others cover it by their alpha.
            if (effects[i]->additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glBindTexture(GL_TEXTURE_2D, effects[i]->texture ? TextureFor(effects[i]->texture.get()) : softCircleTex_);
            glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleData_.size() * 4), particleData_.data(),
                         GL_STREAM_DRAW);
            glDrawArraysInstanced(GL_TRIANGLES, 0, 6, count);
            ++stats_.drawCalls;
        }
        i = j;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Turns UI items into vertices and runs without drawing anything. Calls add up until FlushUi draws
// and empties the lists, so several lists can share one flush. List order is paint order. Text
// items are skipped when `text` is null.
void GlDevice::AppendUi(const std::vector<UiDrawItem>& items, TextLayout* text) {
    std::vector<UiRun>& runs = uiRuns_;
    // Writes one vertex in the layout that Init declares for uiVao_. A mode of 0 marks a shape and
    // 1 a glyph, and a radial value of -1 means no radial fill.
    auto pushVertex = [&](Vector2 p, Vector2 uv, Color c, Vector2 local, Vector2 half, float radius, float mode,
                          float radial, float origin) {
        const float v[kUiFloats] = {p.x, p.y, uv.x, uv.y, c.r, c.g, c.b, c.a,
                                    local.x, local.y, half.x, half.y, radius, mode, radial, origin};
        uiVertices_.insert(uiVertices_.end(), v, v + kUiFloats);
    };
    // Opens a new run when the texture differs from the last one: textures A, A, B, A make three
    // runs, because merging the two A parts would change the paint order. Exactly four vertices
    // must follow each call, since the index pattern assumes four per quad.
    auto beginQuad = [&](unsigned texture) {
        if (runs.empty() || runs.back().texture != texture) runs.push_back({texture, uiQuads_, 0});
        ++runs.back().quadCount;
        ++uiQuads_;
    };
    // Cuts an axis-aligned quad and its uvs at the clip rectangle; false when nothing is left. The
    // rounded-corner and radial-fill shapes stay whole because their local coordinates are cut with it.
    auto clipQuad = [](bool clipped, const Rect& clip, Rect& r, Rect& uv) {
        if (!clipped) return true;
        const float x0 = std::max(r.x, clip.x), x1 = std::min(r.xMax(), clip.xMax());
        const float y0 = std::max(r.y, clip.y), y1 = std::min(r.yMax(), clip.yMax());
        if (x1 <= x0 || y1 <= y0) return false;
        // The uv change per unit of length. A quad from 0 to 100 with uvs 0 to 1, cut at 25, keeps
        // uvs from 0.25 with a width of 0.75. A negative uv height, as glyphs have, works too.
        // Callers have already dropped quads of zero size, so the division holds.
        const float su = uv.width / r.width, sv = uv.height / r.height;
        uv = {uv.x + (x0 - r.x) * su, uv.y + (y0 - r.y) * sv, (x1 - x0) * su, (y1 - y0) * sv};
        r = {x0, y0, x1 - x0, y1 - y0};
        return true;
    };

    for (const UiDrawItem& item : items) {
        if (item.kind == UiDrawItem::Kind::Quad) {
            const UiQuad& q = item.quad;
            if (q.color.a <= 0 || q.rect.width <= 0 || q.rect.height <= 0) continue;
            float amount = Mathf::Clamp01(q.fillAmount);
            if (q.fill != UiFillMethod::None && amount <= 0) continue;
            Rect r = q.rect;
            Rect uv = q.uv;
            // Linear fills cut the rectangle and its uvs; the rounded shape keeps the full rect.
            if (q.fill == UiFillMethod::Horizontal) {
                // Origin 1 keeps the far end: a width of 200 at 0.25 becomes 50 and starts 150
                // further right. The uvs shrink by the same share, so the image is cut, not
                // squeezed.
                float w = r.width * amount, uw = uv.width * amount;
                if (q.fillOrigin == 1) {
                    r.x += r.width - w;
                    uv.x += uv.width - uw;
                }
                r.width = w;
                uv.width = uw;
            } else if (q.fill == UiFillMethod::Vertical) {
                float h = r.height * amount, uh = uv.height * amount;
                if (q.fillOrigin == 1) {
                    r.y += r.height - h;
                    uv.y += uv.height - uh;
                }
                r.height = h;
                uv.height = uh;
            }
            // The cut works on axis-aligned rectangles only, so a rotated quad is passed on whole.
            if (!clipQuad(q.clipped && q.rotationDegrees == 0, q.clip, r, uv)) continue;
            // Centre and half size come from the uncut rectangle, so rounded corners and radial
            // angles stay where they belong on the full shape when `r` has been reduced.
            const Vector2 centre = q.rect.center();
            const Vector2 half = q.rect.size() * 0.5f;
            // The pivot is a fraction of the rectangle: (0.5, 0.5) is its centre and (0, 0) its
            // lower corner.
            const Vector2 pivot{q.rect.x + q.pivot.x * q.rect.width, q.rect.y + q.pivot.y * q.rect.height};
            const float a = q.rotationDegrees * Mathf::Deg2Rad, ca = std::cos(a), sa = std::sin(a);
            auto place = [&](Vector2 p) {
                if (q.rotationDegrees == 0) return p;
                Vector2 d = p - pivot;
                return pivot + Vector2{d.x * ca - d.y * sa, d.x * sa + d.y * ca};
            };
            const float radial = q.fill == UiFillMethod::Radial360 ? amount : -1.0f;
            // Packs the start side and the direction into one float: side 2 is sent as 2, or as 6
            // when clockwise. The clamp keeps the side from spilling into the direction.
            const float origin = static_cast<float>(std::clamp(q.fillOrigin, 0, 3)) + (q.fillClockwise ? 4.0f : 0.0f);
            beginQuad(q.texture ? TextureFor(q.texture.get()) : whiteTex_);
            const Vector2 corners[4] = {{r.x, r.y}, {r.xMax(), r.y}, {r.xMax(), r.yMax()}, {r.x, r.yMax()}};
            const Vector2 uvs[4] = {{uv.x, uv.y}, {uv.xMax(), uv.y}, {uv.xMax(), uv.yMax()}, {uv.x, uv.yMax()}};
            // Only the position is rotated. The local coordinates stay unrotated, so the shape is
            // evaluated in the quad's own frame.
            for (int k = 0; k < 4; ++k)
                pushVertex(place(corners[k]), uvs[k], q.color, corners[k] - centre, half, q.cornerRadius, 0, radial, origin);
        } else {
            const UiText& t = item.text;
            if (!text || t.color.a <= 0 || t.text.empty()) continue;
            const TextLayoutResult& laid = text->Layout(t);
            if (laid.glyphs.empty()) continue;
            // Turns atlas pixels into uvs: in an atlas of 512, pixel 64 becomes 0.125.
            const float inv = 1.0f / static_cast<float>(text->atlas().size());
            for (const TextGlyphQuad& g : laid.glyphs) {
                // A glyph with a colour of its own keeps it, but its alpha is still multiplied by
                // the text's, so fading the text fades every glyph.
                Color c = g.useBaseColor ? t.color : Color{g.color.r, g.color.g, g.color.b, g.color.a * t.color.a};
                Rect r{t.rect.x + g.rect.x, t.rect.y + g.rect.y, g.rect.width, g.rect.height};
                // uv y runs downwards in the atlas: the rect's bottom edge samples the glyph's last row.
                Rect uv{static_cast<float>(g.atlasX) * inv, static_cast<float>(g.atlasY + g.atlasH) * inv,
                        static_cast<float>(g.atlasW) * inv, -static_cast<float>(g.atlasH) * inv};
                if (r.width <= 0 || r.height <= 0 || !clipQuad(t.clipped, t.clip, r, uv)) continue;
                // Glyphs sample the atlas on texture unit 1, so the run's own texture on unit 0
                // doesn't matter to them and they can join whichever run is open.
                beginQuad(runs.empty() ? whiteTex_ : runs.back().texture);  // text never breaks a run
                pushVertex({r.x, r.y}, {uv.x, uv.y}, c, {}, {}, 0, 1, -1, 0);
                pushVertex({r.xMax(), r.y}, {uv.xMax(), uv.y}, c, {}, {}, 0, 1, -1, 0);
                pushVertex({r.xMax(), r.yMax()}, {uv.xMax(), uv.yMax()}, c, {}, {}, 0, 1, -1, 0);
                pushVertex({r.x, r.yMax()}, {uv.x, uv.yMax()}, c, {}, {}, 0, 1, -1, 0);
            }
        }
    }
}

// Draws everything that AppendUi has collected, one draw per run, and empties the lists. `toClip`
// maps the vertices' coordinates to clip space, so all items of one flush share the same space.
void GlDevice::FlushUi(const Matrix4x4& toClip, TextLayout* text, bool depthTest) {
    const size_t quads = uiQuads_;
    // Reset before the early return, so the next AppendUi numbers its quads from 0 again.
    uiQuads_ = 0;
    if (quads == 0) {
        uiVertices_.clear();
        uiRuns_.clear();
        return;
    }
    // Comes after the layout work in AppendUi and before the draw, so glyphs which that layout
    // added are on the GPU in time.
    if (text) UploadAtlas(*text);

    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVertices_.size() * 4), uiVertices_.data(), GL_STREAM_DRAW);
    // The index pattern only grows.
    GLint iboSize = 0;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
    glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &iboSize);
    // Six indices of 4 bytes make 24 bytes per quad.
    const size_t indexedQuads = static_cast<size_t>(iboSize) / 24;
    if (indexedQuads < quads) {
        // At least doubling keeps regrowth rare: with room for 100 quads and a need of 130, it
        // makes 200.
        size_t n = std::max(quads, indexedQuads * 2);
        std::vector<uint32_t> idx(n * 6);
        for (size_t q = 0; q < n; ++q) {
            auto b = static_cast<uint32_t>(q * 4);
            // Two triangles sharing the diagonal from the first corner to the third: quad 2 gets
            // 8, 9, 10 and 8, 10, 11. The pattern doesn't depend on the contents, so it can stay
            // in the buffer between frames.
            const uint32_t pattern[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
            std::copy(pattern, pattern + 6, &idx[q * 6]);
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
    }

    glUseProgram(ui_.id);
    glUniformMatrix4fv(ui_.U("uMatrix"), 1, GL_FALSE, toClip.data());
    glUniform1i(ui_.U("uTexture"), 0);
    glUniform1i(ui_.U("uAtlas"), 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, atlasTex_ ? atlasTex_ : whiteTex_);
    glActiveTexture(GL_TEXTURE0);
    // World-space canvases are hidden by what stands in front of them but write no depth, so their own
    // items keep the painter's order of the list and stay see-through where they are transparent.
    if (depthTest) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (const UiRun& run : uiRuns_) {
        glBindTexture(GL_TEXTURE_2D, run.texture);
        // A run that starts at quad 2 with 3 quads draws 18 indices from byte 48 on.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.quadCount * 6), GL_UNSIGNED_INT,
                       Offset(run.firstQuad * 6 * 4));
        ++stats_.drawCalls;
    }
    glDisable(GL_BLEND);
    if (depthTest) {
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
    }
    uiVertices_.clear();
    uiRuns_.clear();
}

// Draws the canvases that stand in the scene. Each has a matrix of its own, so each is appended
// and flushed separately.
void GlDevice::DrawWorldUi(const RenderFrame& frame, const Matrix4x4& viewProj) {
    if (!frame.ui || frame.ui->worldCanvases.empty()) return;
    const auto& canvases = frame.ui->worldCanvases;
    // Far canvases first, so a near sign blends over a far one.
    worldCanvasOrder_.clear();
    for (size_t i = 0; i < canvases.size(); ++i) {
        if (canvases[i].items.empty()) continue;
        // Column 3 of the matrix is the canvas's origin, and its distance stands for the whole
        // canvas. The squared length is enough for ordering and saves a root.
        const Vector3 d = canvases[i].localToWorld.GetColumn3(3) - frame.camera.position;
        worldCanvasOrder_.push_back({d.sqrMagnitude(), i});
    }
    std::stable_sort(worldCanvasOrder_.begin(), worldCanvasOrder_.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [distance, i] : worldCanvasOrder_) {
        AppendUi(canvases[i].items, frame.text);
        FlushUi(viewProj * canvases[i].localToWorld, frame.text, true);
    }
}

void GlDevice::DrawUi(const RenderFrame& frame) {
    const bool hasUi = frame.ui && !frame.ui->items.empty();
    const bool hasOverlay = frame.overlay && !frame.overlay->items.empty();
    if (!hasUi && !hasOverlay) return;
    if (hasUi) AppendUi(frame.ui->items, frame.text);
    // Appended after the UI, so the overlay is painted on top of it within the same flush.
    if (hasOverlay) AppendUi(frame.overlay->items, frame.text);
    // Screen pixels (origin bottom-left) to clip space.
    Matrix4x4 toClip;
    // Maps x to 2x / width - 1, and y likewise: with a width of 1920, 0 becomes -1, 960 becomes 0
    // and 1920 becomes 1.
    toClip.m[0][0] = 2.0f / static_cast<float>(width_);
    toClip.m[1][1] = 2.0f / static_cast<float>(height_);
    toClip.m[3][0] = -1;
    toClip.m[3][1] = -1;
    FlushUi(toClip, frame.text, false);
}

// Frees the GPU copies of meshes and textures that haven't been drawn for a while. A mesh or
// texture that shows up again is simply uploaded anew by MeshFor or TextureFor.
void GlDevice::EvictUnused() {
    if (frame_ % 120 != 0) return;
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (frame_ - it->second.lastUsed > kEvictAfterFrames) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            // erase returns the entry after the removed one, so the loop must not step forward as
            // well.
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (frame_ - it->second.lastUsed > kEvictAfterFrames) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    // Batches are rebuilt from scratch when they went idle long enough (their pointers may be stale).
    bool stale = false;
    for (const Batch& b : batches_) stale = stale || frame_ + 1 - b.lastUsed > kEvictAfterFrames;
    if (stale) {
        std::vector<Batch> kept;
        std::unordered_map<BatchKey, size_t, BatchKeyHash> index;
        for (auto& [key, i] : batchIndex_) {
            if (frame_ + 1 - batches_[i].lastUsed > kEvictAfterFrames) continue;
            // Dropping batches moves the remaining ones to new positions, so the key index is
            // rebuilt alongside them.
            index.emplace(key, kept.size());
            kept.push_back(std::move(batches_[i]));
            kept.back().visible.clear();
            kept.back().casters.clear();
            // Zero counts as long idle, so a kept batch that isn't gathered again before the next
            // check is dropped at that check.
            kept.back().lastUsed = 0;
        }
        batches_ = std::move(kept);
        batchIndex_ = std::move(index);
        // The list still holds positions in the old vector. GatherBatches would use them to clear
        // lists in the next frame, so they have to go.
        activeBatches_.clear();
    }
}

// Renders one frame into resolveFbo_ and gathers its statistics; showing it is left to Present. If
// the targets can't be made, the error is logged and nothing is drawn.
void GlDevice::DrawFrame(const RenderFrame& frame) {
    const auto start = std::chrono::steady_clock::now();
    // Counted up first, because the caches stamp their entries with this number during the frame.
    ++frame_;
    stats_ = {};
    surface_->MakeCurrent();
    int w = 0, h = 0;
    surface_->DrawableSize(w, h);
    std::string error;
    if (!EnsureTargets(w, h, error)) {
        LogError("renderer: {}", error);
        return;
    }

    Matrix4x4 viewProj = frame.camera.projection * frame.camera.view;
    // Shadow camera: an orthographic box around the part of the world in front of the camera, its
    // centre snapped to whole shadow-map texels so edges do not crawl as the camera moves.
    shadowsOn_ = frame.hasCamera && frame.light.shadows && frame.light.shadowStrength > 0;
    // A shadow distance of 40 gives a half size of 22 around a point 18 units ahead. Looking
    // square to the light, the box reaches from 4 units behind the camera to 40 in front.
    const float radius = std::max(frame.shadowDistance, 1.0f) * 0.55f;
    Vector3 lightDir = Vector3::Normalize(frame.light.direction);
    // A unit vector has a squared length of 1, so a value below 0.5 means there was no usable
    // direction; the light then shines straight down.
    if (lightDir.sqrMagnitude() < 0.5f) lightDir = {0, -1, 0};
    // LookRotation needs an up vector that isn't parallel to the direction, so a nearly vertical
    // light uses the world's forward instead.
    Vector3 upHint = std::fabs(lightDir.y) > 0.99f ? Vector3::forward() : Vector3::up();
    Quaternion lightRot = Quaternion::LookRotation(lightDir, upHint);
    Vector3 focus = frame.camera.position + frame.camera.forward * (frame.shadowDistance * 0.45f);
    // The focus is snapped in the light's own axes, where x and y run along the map's columns and
    // rows. The depth along the light is left alone, since it doesn't move the map sideways.
    Vector3 ls = Quaternion::Inverse(lightRot) * focus;
    // World size of one texel: a half size of 22 on a map of 2048 gives 44 / 2048, about 0.021
    // units.
    const float texel = 2 * radius / static_cast<float>(shadowSize_);
    ls.x = std::floor(ls.x / texel) * texel;
    ls.y = std::floor(ls.y / texel) * texel;
    focus = lightRot * ls;
    const float depthRange = 200;
    // The light camera stands 100 units before the focus, so the depth range of 200 is centred on
    // it and also takes in casters between the light and the view.
    Matrix4x4 lightView = Matrix4x4::View(focus - lightDir * (depthRange * 0.5f), lightRot);
    Matrix4x4 lightViewProj = Matrix4x4::Orthographic(-radius, radius, -radius, radius, 0.0f, depthRange) * lightView;

    if (frame.hasCamera) GatherBatches(frame, viewProj, lightViewProj);
    else {
        // Without a camera nothing is gathered, so what the last frame left is emptied here and no
        // batch stays active.
        for (size_t i : activeBatches_) {
            batches_[i].visible.clear();
            batches_[i].casters.clear();
        }
        activeBatches_.clear();
    }
    DrawShadowPass(lightViewProj);

    glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_ ? msaaFbo_ : resolveFbo_);
    glViewport(0, 0, width_, height_);
    // glClear obeys both masks, so writing is switched on before it.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // With a sky the clear uses the horizon colour, otherwise the camera's background; without a
    // camera it is a fixed grey-blue, over which the screen UI is still drawn.
    Color clear = frame.hasCamera ? (frame.camera.clearFlags == CameraClearFlags::Skybox ? frame.camera.skyHorizon
                                                                                         : frame.camera.background)
                                  : Color{0.2f, 0.24f, 0.3f, 1};
    glClearColor(clear.r, clear.g, clear.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (frame.hasCamera) {
        DrawOpaqueAndTransparent(frame, viewProj, lightViewProj);
        DrawParticles(frame, viewProj);
        DrawWorldUi(frame, viewProj);
    }
    DrawUi(frame);

    if (msaaFbo_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
        // Copying from a multisampled framebuffer to a single-sample one averages the samples.
        // OpenGL ES requires equal source and target rectangles for this, so any scaling is left
        // to Present.
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindVertexArray(0);
    if (software_) {
        // The frame is drawn now rather than with the next frame's first piece.
        glFlush();
        queuedTriangles_ = 0;
    }
    // Runs after the last draw, because it can renumber the batches and empty the active list.
    EvictUnused();
    // Present and ReadPixels do nothing until this is set, as the resolve target has no picture
    // before.
    drew_ = true;
#ifndef NDEBUG
    // A GL error is a bug in this file; say so once instead of drawing garbage silently.
    static bool reported = false;
    if (GLenum err = glGetError(); err != GL_NO_ERROR && !reported) {
        reported = true;
        LogError("renderer: GL error 0x{:X} during a frame", static_cast<unsigned>(err));
    }
#endif
    // Time spent on the calling thread. A GPU may still be working on the frame when this is
    // taken.
    stats_.cpuMilliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void GlDevice::Present() {
    if (!drew_) return;
    surface_->Present(resolveFbo_, width_, height_);
}

// Copies the last frame into `rgba` as tightly packed, opaque pixels with the top row first.
// Returns false before the first frame, and also when GL has an error pending, whichever call
// raised it.
bool GlDevice::ReadPixels(std::vector<uint8_t>& rgba, int& w, int& h) {
    if (!drew_) return false;
    surface_->MakeCurrent();
    w = width_;
    h = height_;
    rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL rows are bottom-up; pictures are top-down: swap rows in place (no second frame-sized buffer).
    // The frame is opaque whatever blending left in alpha.
    const size_t row = static_cast<size_t>(w) * 4;
    // Half the height is enough, as each swap settles two rows: with 5 rows, 0 trades with 4 and 1
    // with 3, and the middle one stays.
    for (int y = 0; y < h / 2; ++y)
        std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * row),
                         rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y + 1) * row),
                         rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(h - 1 - y) * row));
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return glGetError() == GL_NO_ERROR;
}

// Blocks until GL has completed all commands given so far, unlike a flush, which only gets them
// started.
void GlDevice::Finish() { glFinish(); }

}  // namespace engine::gl
