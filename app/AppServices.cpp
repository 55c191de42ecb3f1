#include "app/AppServices.h"

#include <chrono>
#include <thread>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/ScenarioRunner.h"
#include "app/StateDump.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/storage/PlayerPrefs.h"

#include "engine/io/SceneFile.h"

namespace foam {

struct AppServices::Impl {
    engine::World& world;
    Options options;
    const engine::CaptureLogSink& log;
    std::optional<ScenarioScript> script;
    bool storeOpened = false;

    ScenarioHooks Hooks();
    int RunScript();
};

AppServices::AppServices(engine::World& world, const Options& options, const engine::CaptureLogSink& log,
                         std::optional<ScenarioScript> script)
    : impl_(std::make_unique<Impl>(Impl{world, options, log, std::move(script)})) {}

ScenarioHooks AppServices::Impl::Hooks() {
    ScenarioHooks h;
    h.dump = [this](const std::string& file, std::string& error) {
        engine::PlayerPrefs& prefs = engine::PlayerPrefs::Of(world);
        prefs.Save();
        return WriteJsonFile(file, DumpState(world, &prefs.store(), log.entries()), error);
    };
    h.screenRect = [](engine::GameObject& g) -> std::optional<engine::Rect> {
        if (!g.GetComponent<engine::RectTransform>()) return std::nullopt;
        return engine::RectTransform::Of(g).screenRect();
    };
    h.lookArea = [this]() -> std::optional<engine::Rect> {
        engine::GameObject* field = ScenarioRunner::ResolvePath(world, "@FixedTouchField");
        if (!field || !field->GetComponent<engine::RectTransform>()) return std::nullopt;
        return engine::RectTransform::Of(*field).screenRect();
    };
    return h;
}

int AppServices::Impl::RunScript() {
    ScenarioRunner runner(world, std::move(*script), Hooks(), options.dt, options.scriptFile);
    int status = runner.Run();
    if (status == 0 && options.frames > 0)
        for (int64_t i = 0; i < options.frames; ++i) world.Step(options.dt);
    return status;
}

AppServices::~AppServices() = default;

bool AppServices::Install(std::string& error) {
    engine::World& world = impl_->world;
    const Options& o = impl_->options;
    engine::Application& app = engine::Application::Of(world);
    app.SetPersistentDataPath(o.saveDir);
    app.SetScreenSize(o.width, o.height);
    engine::io::InstallSceneLoader(world);
    // Sound: OpenAL in play mode (the null device when there is no sound card), silence headless.
    std::unique_ptr<engine::AudioDevice> device;
    if (!o.headless) device = engine::CreateOpenALAudioDevice();
    if (!device) device = engine::CreateNullAudioDevice();
    engine::AudioSystem::Install(world, std::move(device));
    (void)error;
    return true;
}

int AppServices::Run() {
    engine::World& world = impl_->world;
    const Options& o = impl_->options;
    // The store opens once the first scene is known to be good: a bad scene writes nothing.
    engine::PlayerPrefs::Of(world);
    impl_->storeOpened = true;
    engine::Application& app = engine::Application::Of(world);
    if (impl_->script) return impl_->RunScript();
    if (o.headless) {
        int64_t frames = o.frames >= 0 ? o.frames : 600;
        for (int64_t i = 0; i < frames && !app.quitRequested(); ++i) world.Step(o.dt);
        return 0;
    }
    // Play mode without a window module yet: real-time frames until quit.
    auto last = std::chrono::steady_clock::now();
    while (!app.quitRequested()) {
        auto now = std::chrono::steady_clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        world.Step(dt);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    return 0;
}

void AppServices::Shutdown() {
    if (impl_->storeOpened) engine::PlayerPrefs::Of(impl_->world).Save();
}

const engine::KeyValueStore* AppServices::store() const {
    if (!impl_->storeOpened) return nullptr;
    return &engine::PlayerPrefs::Of(impl_->world).store();
}

}  // namespace foam
