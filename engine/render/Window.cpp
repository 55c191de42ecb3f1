/*
 * Opens an SDL window with an OpenGL ES 3 context and lets the GL renderer draw to it. Create
 * acquires the video subsystem, the window and the context in that order, and the destructor gives
 * them back in reverse. CreateWindowRenderDevice wraps the window in a surface that GlDevice uses
 * to make the context current, ask for the size and show a finished frame. The surface holds only
 * a reference, so the window must outlive the device.
 */
#include "engine/render/Window.h"

#include <SDL.h>
#include <GLES3/gl3.h>

#include "engine/render/RenderDevice.h"
#include "engine/render/gl/DriverLibraries.h"
#include "engine/render/gl/GlDevice.h"

namespace engine {

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

std::unique_ptr<Window> Window::Create(const std::string& title, int width, int height, std::string& error,
                                       Options options) {
    if (width < 1 || height < 1 || width > 16384 || height > 16384) {
        error = "window size " + std::to_string(width) + "x" + std::to_string(height) + " is not usable";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("SDL video: ") + SDL_GetError();
        return nullptr;
    }
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // we draw into our own framebuffer and blit
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* w = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!w) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        // Each failure from here on undoes the steps that had succeeded, newest first, because no
        // Window exists yet whose destructor could do it.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(w);
    if (!ctx) {
        error = std::string("cannot create an OpenGL ES 3 context: ") + SDL_GetError();
        SDL_DestroyWindow(w);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GL_MakeCurrent(w, ctx);
    gl::KeepDriverLibrariesLoaded();
    // The swap interval applies to the current context, so this has to follow SDL_GL_MakeCurrent.
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    std::unique_ptr<Window> window(new Window());
    window->impl_ = std::make_unique<Impl>();
    window->impl_->window = w;
    window->impl_->context = ctx;
    return window;
}

Window::~Window() {
    // Without an Impl this object acquired nothing, so there is nothing to give back.
    if (!impl_) return;
    SDL_GL_DeleteContext(impl_->context);
    SDL_DestroyWindow(impl_->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

namespace {
void DrawableSize(SDL_Window* window, int& w, int& h) {
    SDL_GL_GetDrawableSize(window, &w, &h);
    // Some video drivers (the offscreen one) report no drawable size; the window size is right there.
    if (w <= 0 || h <= 0) SDL_GetWindowSize(window, &w, &h);
}
}  // namespace

int Window::width() const {
    int w = 0, h = 0;
    DrawableSize(impl_->window, w, h);
    return w;
}

int Window::height() const {
    int w = 0, h = 0;
    DrawableSize(impl_->window, w, h);
    return h;
}

void Window::Swap() { SDL_GL_SwapWindow(impl_->window); }
bool Window::MakeCurrent() { return SDL_GL_MakeCurrent(impl_->window, impl_->context) == 0; }
void Window::SetTitle(const std::string& title) { SDL_SetWindowTitle(impl_->window, title.c_str()); }
uint32_t Window::id() const { return SDL_GetWindowID(impl_->window); }
void* Window::nativeHandle() const { return impl_->window; }

namespace {

class WindowSurface final : public gl::GlSurface {
public:
    explicit WindowSurface(Window& w) : window_(w) {}
    bool MakeCurrent() override { return window_.MakeCurrent(); }
    void DrawableSize(int& w, int& h) override {
        w = window_.width();
        h = window_.height();
    }
    // Copies the device's finished image to the window's own framebuffer, which is number 0, and
    // swaps. The window may have been resized since the frame was drawn, so the target size is
    // asked for again: equal sizes copy pixel for pixel, others are stretched with linear
    // filtering.
    void Present(unsigned readFramebuffer, int w, int h) override {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        const int dw = window_.width(), dh = window_.height();
        glBlitFramebuffer(0, 0, w, h, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, (dw == w && dh == h) ? GL_NEAREST : GL_LINEAR);
        window_.Swap();
    }

private:
    Window& window_;
};

}  // namespace

std::unique_ptr<RenderDevice> CreateWindowRenderDevice(Window& window, std::string& error, int msaaSamples,
                                                       int shadowMapSize) {
    auto device = std::make_unique<gl::GlDevice>(std::make_unique<WindowSurface>(window), msaaSamples,
                                                 shadowMapSize);
    // On failure the device is destroyed on return, and the surface with it, while the window
    // stays with the caller.
    if (!device->Init(error)) {
        error = "window renderer: " + error;
        return nullptr;
    }
    return device;
}

}  // namespace engine
