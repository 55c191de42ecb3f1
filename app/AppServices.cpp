#include "app/AppServices.h"

#include <chrono>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/storage/PlayerPrefs.h"

#if __has_include("engine/io/SceneLoader.h")
#include "engine/io/SceneLoader.h"
#define FOAM_HAS_IO 1
#endif

namespace foam {

struct AppServices::Impl {
    engine::World& world;
    Options options;
    bool storeOpened = false;
};

AppServices::AppServices(engine::World& world, const Options& options)
    : impl_(std::make_unique<Impl>(Impl{world, options})) {}

AppServices::~AppServices() = default;

bool AppServices::Install(std::string& error) {
    engine::World& world = impl_->world;
    const Options& o = impl_->options;
    engine::Application& app = engine::Application::Of(world);
    app.SetPersistentDataPath(o.saveDir);
    app.SetScreenSize(o.width, o.height);
#ifdef FOAM_HAS_IO
    engine::io::InstallSceneLoader(world);
#else
    error = "this build has no scene loader";
    return false;
#endif
    return true;
}

int AppServices::Run() {
    engine::World& world = impl_->world;
    const Options& o = impl_->options;
    // The store opens once the first scene is known to be good: a bad scene writes nothing.
    engine::PlayerPrefs::Of(world);
    impl_->storeOpened = true;
    engine::Application& app = engine::Application::Of(world);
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
