// engine/render/Window.h — the game window with its OpenGL ES 3 context (SDL2 inside).
//
// Owns the SDL video subsystem while it lives. The event pump belongs to the input module, which
// closes the window (Close) when the user asks to quit; this class never reads events itself.
// Sizes are drawable pixels (they differ from window units on high-density screens).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Window final {
public:
    struct Options {
        bool resizable = true;
        bool vsync = true;
        bool fullscreen = false;
    };

    // nullptr with `error` filled when no window or no OpenGL ES 3 context can be made.
    static std::unique_ptr<Window> Create(const std::string& title, int width, int height, std::string& error,
                                          Options options);
    static std::unique_ptr<Window> Create(const std::string& title, int width, int height, std::string& error) {
        return Create(title, width, height, error, Options{});
    }
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    int width() const;
    int height() const;
    bool isOpen() const { return open_; }
    void Close() { open_ = false; }
    void Swap();
    bool MakeCurrent();
    void SetTitle(const std::string& title);
    // SDL's id of the window, so the input module can route window events.
    uint32_t id() const;
    // The SDL_Window*, for engine modules that talk to SDL themselves (never for game code).
    void* nativeHandle() const;

private:
    Window() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool open_ = true;
};

}  // namespace engine
