// Offscreen OpenGL ES through EGL on Mesa's surfaceless platform: no display, no window system and no
// GPU needed (llvmpipe renders on the CPU). The device draws into its own framebuffer object.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdlib>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/gl/DriverLibraries.h"
#include "engine/render/gl/GlDevice.h"

namespace engine {

namespace {

// One EGL display for the process, initialised while any offscreen device lives (eglTerminate would
// pull the contexts of the other devices away).
struct SharedDisplay {
    std::mutex mutex;
    EGLDisplay display = EGL_NO_DISPLAY;
    int users = 0;
};
SharedDisplay& Shared() {
    static SharedDisplay s;
    return s;
}

bool AcquireDisplay(EGLDisplay& out, std::string& error) {
    SharedDisplay& s = Shared();
    std::lock_guard lock(s.mutex);
    if (s.users == 0) {
        // llvmpipe bins every frame for a pool of rasteriser threads (one per core) and keeps that
        // memory: at the first frame of a large scene it costs about 40 MB more at the peak than
        // rasterising on the calling thread, for the same pixels. The environment still decides.
        setenv("LP_NUM_THREADS", "0", 0);
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay) {
            error = "EGL has no eglGetPlatformDisplayEXT (is libegl-mesa0 installed?)";
            return false;
        }
        EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d == EGL_NO_DISPLAY) {
            error = "no EGL surfaceless display (Mesa's EGL is needed: libegl-mesa0, libgl1-mesa-dri)";
            return false;
        }
        EGLint major = 0, minor = 0;
        if (!eglInitialize(d, &major, &minor)) {
            error = "eglInitialize failed on the surfaceless display";
            return false;
        }
        s.display = d;
    }
    ++s.users;
    out = s.display;
    return true;
}

void ReleaseDisplay() {
    SharedDisplay& s = Shared();
    std::lock_guard lock(s.mutex);
    if (--s.users == 0) {
        eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglTerminate(s.display);
        s.display = EGL_NO_DISPLAY;
    }
}

class EglOffscreenSurface final : public gl::GlSurface {
public:
    EglOffscreenSurface(EGLDisplay d, EGLContext c, int w, int h) : display_(d), context_(c), width_(w), height_(h) {}
    ~EglOffscreenSurface() override {
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display_, context_);
        ReleaseDisplay();
    }
    bool MakeCurrent() override {
        if (eglGetCurrentContext() == context_) return true;
        return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
    }
    void DrawableSize(int& w, int& h) override {
        w = width_;
        h = height_;
    }
    void Present(unsigned, int, int) override {}

private:
    EGLDisplay display_;
    EGLContext context_;
    int width_, height_;
};

}  // namespace

std::unique_ptr<RenderDevice> CreateOffscreenRenderDevice(int width, int height, std::string& error, int msaaSamples,
                                                          int shadowMapSize) {
    if (width < 1 || height < 1 || width > 8192 || height > 8192) {
        error = "offscreen size " + std::to_string(width) + "x" + std::to_string(height) + " outside 1..8192";
        return nullptr;
    }
    EGLDisplay display = EGL_NO_DISPLAY;
    if (!AcquireDisplay(display, error)) return nullptr;
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        ReleaseDisplay();
        error = "EGL cannot bind the OpenGL ES API";
        return nullptr;
    }
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
                                    EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) config = nullptr;
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    // Without a matching config, a config-less context (EGL_KHR_no_config_context) serves as well: we
    // only ever draw into framebuffer objects.
    EGLContext context = eglCreateContext(display, config ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) {
        ReleaseDisplay();
        error = "cannot create an OpenGL ES 3 context on the surfaceless display (EGL error " +
                std::to_string(eglGetError()) + ")";
        return nullptr;
    }
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        eglDestroyContext(display, context);
        ReleaseDisplay();
        error = "cannot make the offscreen context current (EGL_KHR_surfaceless_context missing?)";
        return nullptr;
    }
    gl::KeepDriverLibrariesLoaded();
    auto device = std::make_unique<gl::GlDevice>(std::make_unique<EglOffscreenSurface>(display, context, width, height),
                                                 msaaSamples, shadowMapSize);
    if (!device->Init(error)) {
        error = "offscreen renderer: " + error;
        return nullptr;
    }
    return device;
}

}  // namespace engine
