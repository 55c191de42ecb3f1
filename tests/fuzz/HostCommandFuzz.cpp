// Feeds arbitrary bytes to the host command channel as one message to "AutoAdSettings": line cutting,
// command words, argument parsing and the refresh that re-initialises the advert component and
// re-arranges the widgets. Every message must be taken without a crash, and the channel must keep
// working for the next one.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/host/DevelopmentHost.h"
#include "engine/host/HostService.h"
#include "game/ads/APKButton.h"
#include "game/ads/AdComponent.h"
#include "game/ads/AutoAdSettings.h"
#include "game/ads/EyeManager.h"
#include "game/framework/GameEntry.h"
#include "game/framework/LocalizationComponent.h"

namespace {

// Keeps the log quiet (a fuzz run writes millions of lines otherwise).
class NullSink final : public engine::LogSink {
public:
    void Write(engine::LogLevel, std::string_view) override {}
};

struct Channel {
    NullSink sink;
    engine::ScopedLogSink scoped{sink};
    engine::World world;
    AutoAdSettings* settings = nullptr;

    Channel() {
        engine::host::DevelopmentHostSettings dev;
        dev.mode = engine::host::DevelopmentAdMode::Instant;
        engine::host::HostService::Of(world).SetHost(std::make_unique<engine::host::DevelopmentHost>(dev));
        engine::GameObject& framework = world.CreateGameObject("Game Framework");
        framework.AddComponent<Kelvanor::GameEntry>();
        framework.AddComponent<Kelvanor::AdComponent>();
        framework.AddComponent<Kelvanor::LocalizationComponent>();
        settings = &world.CreateGameObject("Settings").AddComponent<AutoAdSettings>();
        engine::GameObject& eye = world.CreateGameObject("EyeCare");
        world.CreateGameObject("Landscape", &eye.transform());
        world.CreateGameObject("Portrait", &eye.transform());
        eye.AddComponent<APK::EyeManager>();
        world.CreateGameObject("Privacy").AddComponent<APKButton>();
        world.Step(1.0f / 60);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Channel channel;
    std::string message(reinterpret_cast<const char*>(data), size);
    // Straight in, and through the host as the phone sends it.
    channel.settings->Receiver(message);
    engine::host::HostService::Of(channel.world).Post("AutoAdSettings", "Receiver", message);
    channel.world.Step(1.0f / 60);
    // The channel still answers after whatever came before.
    channel.settings->Receiver("SetPlatform Oppo\r\nReward False\nSetOrientation 1");
    if (channel.settings->platform != GamePlatform::Oppo || Kelvanor::GameEntry::Ad() == nullptr) __builtin_trap();
    return 0;
}
