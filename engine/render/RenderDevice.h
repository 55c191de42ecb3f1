// engine/render/RenderDevice.h — what the engine knows about a graphics backend.
//
// A device draws RenderFrames into its target (a window or an offscreen image) and can read the last
// frame back. Backends: OpenGL ES 3 (window through SDL, or offscreen through EGL + Mesa, needing no
// display), and a null device for headless runs that never draw.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct RenderFrame;
class Window;

struct RenderStats {
    int drawCalls = 0;    // draw commands issued for the frame (all passes)
    int triangles = 0;
    int instances = 0;    // mesh instances drawn in the main pass
    int batches = 0;      // instanced batches in the main pass
    // Extra pieces batches were cut into so that a software rasteriser draws its queue as it goes
    // (not counted in drawCalls; always 0 on a GPU).
    int splitDraws = 0;
    double cpuMilliseconds = 0;  // time spent in DrawFrame on the CPU side (GPU work may still run)
};

class RenderDevice {
public:
    virtual ~RenderDevice() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual void DrawFrame(const RenderFrame& frame) = 0;
    // Shows the drawn frame (window devices swap buffers; offscreen devices do nothing).
    virtual void Present() {}
    // The last drawn frame as RGBA8, top row first. False when nothing was drawn yet.
    virtual bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) = 0;
    // Blocks until the GPU has finished every command (benchmarks).
    virtual void Finish() {}
    virtual const RenderStats& lastFrameStats() const = 0;
    virtual bool isNull() const { return false; }
    // True when a CPU rasteriser (Mesa's llvmpipe or softpipe) draws the pictures.
    virtual bool softwareRasteriser() const { return false; }
};

// Never draws; reports the given size. ReadPixels fails.
std::unique_ptr<RenderDevice> CreateNullRenderDevice(int width, int height);
// OpenGL ES 3 into an offscreen image, without a display (EGL surfaceless Mesa). nullptr with `error`
// filled when no context can be made. `msaaSamples` 0 or 1 disables multisampling. Offscreen
// pictures come from Mesa's software rasteriser, where 4× multisampling and a 2048² shadow map cost
// about 40 MB of memory and time for tests and screenshots: they default to neither.
// `shadowMapSize` is in texels [Limit: 256..4096].
std::unique_ptr<RenderDevice> CreateOffscreenRenderDevice(int width, int height, std::string& error, int msaaSamples = 0,
                                                          int shadowMapSize = 1024);
// OpenGL ES 3 into the window (its context must be current on this thread). The window outlives the device.
std::unique_ptr<RenderDevice> CreateWindowRenderDevice(Window& window, std::string& error, int msaaSamples = 4,
                                                       int shadowMapSize = 2048);

// Writes RGBA8 pixels (top row first) as a PNG file; false with `error` naming the file.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string& error);

}  // namespace engine
