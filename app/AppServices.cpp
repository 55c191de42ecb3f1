/*
 * Connects the engine's services to one World and drives its frames. Install chooses real or
 * silent sound and a window, offscreen or absent renderer, and has to succeed before Run. Run
 * opens the preferences store, then hands over to the script, headless or window loop, each of
 * which advances the game through world.Step. Impl holds what they share: canRender tells
 * Screenshot whether there is a device to draw with, and storeOpened tells Shutdown and store()
 * whether Run got as far as the store.
 */
#include "app/AppServices.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/FrameLimiter.h"
#include "app/HostSetup.h"
#include "app/ScenarioRunner.h"
#include "app/StateDump.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/draw/Texture.h"
#include "engine/input/Input.h"
#include "engine/io/SceneFile.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Application.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderService.h"
#include "engine/render/Window.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiSystem.h"

namespace foam {

struct AppServices::Impl {
    engine::World& world;
    Options options;
    const engine::CaptureLogSink& log;
    std::optional<ScenarioScript> script;
    std::unique_ptr<engine::Window> window;
    // Set by Run alone. A run that stops earlier, on a failed Install or a bad first scene,
    // therefore saves nothing in Shutdown and gets nullptr from store().
    bool storeOpened = false;
    bool canRender = false;

    ScenarioHooks Hooks();
    int RunScript();
    int RunHeadless();
    int RunWindow();
    bool Screenshot(const std::string& file, std::string& error);
    void CloseWindow();
};

// Impl is filled by position, so the order of its first five members must match this initializer.
// The options are copied, while world and log are kept by reference and must outlive this object.
AppServices::AppServices(engine::World& world, const Options& options, const engine::CaptureLogSink& log,
                         std::optional<ScenarioScript> script)
    : impl_(std::make_unique<Impl>(Impl{world, options, log, std::move(script), nullptr})) {}

// Closes the window on paths that return without Shutdown; after Shutdown the window is already
// null and the call does nothing.
AppServices::~AppServices() { impl_->CloseWindow(); }

// The world outlives these services, and its renderer and event pump talk to the window: they let go
// of it before it closes, or the renderer's teardown would make a destroyed window's context current.
void AppServices::Impl::CloseWindow() {
    // Headless runs stop here, so an offscreen device stays with the render service.
    if (!window) return;
    engine::RenderService::Of(world).SetDevice(nullptr);
    engine::Input::Of(world).SetPump(nullptr);
    canRender = false;
    window.reset();
}

bool AppServices::Install(std::string& error) {
    engine::World& world = impl_->world;
    const Options& o = impl_->options;
    engine::Application& app = engine::Application::Of(world);
    app.SetPersistentDataPath(o.saveDir);
    app.SetScreenSize(o.width, o.height);
    engine::io::InstallSceneLoader(world);
    // Physics settings name the layers that scene files refer to: load them before any scene.
    engine::PhysicsWorld::Of(world);

    // Sound: OpenAL in play mode (the null device when there is no sound card), silence headless.
    std::unique_ptr<engine::AudioDevice> audio;
    if (!o.headless) audio = engine::CreateOpenALAudioDevice();
    if (!audio) audio = engine::CreateNullAudioDevice();
    engine::AudioSystem::Install(world, std::move(audio));

    engine::Input& input = engine::Input::Of(world);
    engine::RenderService& render = engine::RenderService::Of(world);
    engine::UiSystem& ui = engine::UiSystem::Of(world);
    render.SetUiDrawList(&ui.drawList());
    ui.spriteLoader = [](engine::World& w, const std::string& path) { return w.resources().Load<engine::Texture>(path); };

    if (!o.headless) {
        impl_->window = engine::Window::Create("Foamrun", o.width, o.height, error);
        if (!impl_->window) return false;
        auto device = engine::CreateWindowRenderDevice(*impl_->window, error);
        if (!device) return false;
        render.SetDevice(std::move(device));
        input.SetPump(engine::CreateSdlInputPump());
        // The window may not have the size that was asked for, so its real size replaces the
        // requested one given to the application above.
        input.SetScreenSize(impl_->window->width(), impl_->window->height());
        app.SetScreenSize(impl_->window->width(), impl_->window->height());
        impl_->canRender = true;
    } else {
        input.SetScreenSize(o.width, o.height);
        render.SetScreenSize({static_cast<float>(o.width), static_cast<float>(o.height)});
        // Headless runs draw only when a picture is asked for.
        bool wantsPictures = !o.screenshotFile.empty() || impl_->script.has_value();
        // A script counts as a possible request, since it may take screenshots at any step. If no
        // offscreen device can be made, only --screenshot fails the run; a script goes on, and its
        // screenshot hook reports that there is no renderer.
        if (wantsPictures) {
            std::string why;
            auto device = engine::CreateOffscreenRenderDevice(o.width, o.height, why);
            if (device) {
                render.SetDevice(std::move(device));
                // Drawing is left to Screenshot, which calls RenderNow: a 600-frame run with one
                // --screenshot draws once, at the end.
                render.autoRender = false;
                impl_->canRender = true;
            } else if (!o.screenshotFile.empty()) {
                error = "--screenshot: no offscreen renderer: " + why;
                return false;
            }
        }
    }
    input.onPauseChanged.AddListener([&app](bool paused) { app.SetPaused(paused); });
    InstallDevelopmentHost(world, o);
    // This only queues the lines, as no scene is loaded yet. They are posted in the first frame
    // that finds their receiver, or dropped with a warning after 30 seconds.
    SendHostCommands(world, o.hostCommands);
    return true;
}

bool AppServices::Impl::Screenshot(const std::string& file, std::string& error) {
    engine::RenderService& render = engine::RenderService::Of(world);
    if (!canRender) {
        error = "this run has no renderer";
        return false;
    }
    // When frames are drawn automatically the last one is saved as it is; otherwise the world's
    // present state has to be drawn first.
    if (!render.autoRender && !render.RenderNow(world)) {
        error = "the frame could not be drawn";
        return false;
    }
    return render.SaveScreenshot(file, error);
}

// The hooks that capture this are valid only while Impl lives, which holds because the runner
// using them is a local of RunScript.
ScenarioHooks AppServices::Impl::Hooks() {
    ScenarioHooks h;
    h.dump = [this](const std::string& file, std::string& error) {
        engine::PlayerPrefs& prefs = engine::PlayerPrefs::Of(world);
        prefs.Save();
        return WriteJsonFile(file, DumpState(world, &prefs.store(), log.entries()), error);
    };
    h.screenshot = [this](const std::string& file, std::string& error) { return Screenshot(file, error); };
    h.screenRect = [this](engine::GameObject& g) -> std::optional<engine::Rect> {
        if (!g.GetComponent<engine::RectTransform>()) return std::nullopt;
        return engine::UiSystem::Of(world).ScreenRectOf(g);
    };
    h.setSlider = [](engine::GameObject& g, float value) {
        auto* slider = g.GetComponent<engine::Slider>();
        if (!slider) return false;
        slider->SetValue(value);
        return true;
    };
    h.host = [this](const std::string& line) { SendHostCommands(world, {line}); };
    // A refused mode does not stop the script, but the logged error is captured, so it shows in
    // the dump and in the headless summary's error count.
    h.ads = [this](const std::string& mode, float seconds) {
        std::string error;
        if (!SetDevelopmentAdMode(world, mode, seconds, error)) engine::LogError("ads {}: {}", mode, error);
    };
    h.lookArea = [this]() -> std::optional<engine::Rect> {
        engine::GameObject* field = ScenarioRunner::ResolvePath(world, "@FixedTouchField");
        if (!field || !field->GetComponent<engine::RectTransform>()) return std::nullopt;
        return engine::UiSystem::Of(world).ScreenRectOf(*field);
    };
    return h;
}

int AppServices::Impl::RunScript() {
    ScenarioRunner runner(world, std::move(*script), Hooks(), options.dt, options.scriptFile);
    int status = runner.Run();
    // Extra frames run only after a script that succeeded. The default of -1 adds none; --frames
    // 30 at the default dt adds about half a second.
    if (status == 0 && options.frames > 0)
        for (int64_t i = 0; i < options.frames; ++i) world.Step(options.dt);
    return status;
}

int AppServices::Impl::RunHeadless() {
    engine::Application& app = engine::Application::Of(world);
    // Zero is a real request and runs no frames; only the default -1 becomes 600, which is 10 s of
    // game time at 1/60 s.
    int64_t frames = options.frames >= 0 ? options.frames : 600;
    for (int64_t i = 0; i < frames && !app.quitRequested(); ++i) world.Step(options.dt);
    return 0;
}

int AppServices::Impl::RunWindow() {
    engine::Application& app = engine::Application::Of(world);
    engine::Input& input = engine::Input::Of(world);
    auto last = std::chrono::steady_clock::now();
    FrameLimiter limiter(FrameLimiter::kDefaultInterval);
    for (int64_t frame = 0; !app.quitRequested() && !input.quitRequested() && window->isOpen(); ++frame) {
        if (options.frames >= 0 && frame >= options.frames) break;
        auto now = std::chrono::steady_clock::now();
        // A long stall (a dragged window, a breakpoint) counts as one slow frame, not a leap.
        float dt = std::min(std::chrono::duration<float>(now - last).count(), 0.1f);
        last = now;
        world.Step(dt);
        if (window->width() != input.screenWidth() || window->height() != input.screenHeight()) {
            input.SetScreenSize(window->width(), window->height());
            app.SetScreenSize(window->width(), window->height());
        }
        window->Swap();
        // This sleep is longer than the limiter's 16 ms interval, so limiter.Wait() finds its
        // deadline past and returns at once: a paused window loops at most about 20 times a
        // second.
        if (input.paused()) std::this_thread::sleep_for(std::chrono::milliseconds(50));  // minimised: idle
        // Vsync paces the loop when the display honours it; where it does not (virtual displays,
        // drivers that ignore the swap interval) the cap keeps the loop from spinning a core.
        limiter.Wait();
    }
    return 0;
}

int AppServices::Run() {
    // The store opens once the first scene is known to be good: a bad scene writes nothing.
    engine::PlayerPrefs::Of(impl_->world);
    impl_->storeOpened = true;
    int status;
    // The script is tested first because a scripted run is headless too: ParseCommandLine refuses
    // --script without --headless.
    if (impl_->script) status = impl_->RunScript();
    else if (impl_->options.headless) status = impl_->RunHeadless();
    else status = impl_->RunWindow();
    // Taken here because Shutdown closes the window and clears canRender. A failed run keeps its
    // status and writes no picture.
    if (status == 0 && !impl_->options.screenshotFile.empty()) {
        std::string error;
        if (!impl_->Screenshot(impl_->options.screenshotFile, error)) {
            engine::LogError("--screenshot {}: {}", impl_->options.screenshotFile, error);
            status = 1;
        }
    }
    return status;
}

void AppServices::Shutdown() {
    if (impl_->storeOpened) engine::PlayerPrefs::Of(impl_->world).Save();
    impl_->CloseWindow();
}

// The pointer leads into the world's own preferences, so it still works after Shutdown but not
// once the world is gone.
const engine::KeyValueStore* AppServices::store() const {
    if (!impl_->storeOpened) return nullptr;
    return &engine::PlayerPrefs::Of(impl_->world).store();
}

}  // namespace foam
