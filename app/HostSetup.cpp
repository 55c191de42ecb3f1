#include "app/HostSetup.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/host/DevelopmentHost.h"
#include "engine/host/HostService.h"
#include "engine/platform/Application.h"

namespace foam {

namespace {

constexpr const char* CommandObject = "AutoAdSettings";
constexpr const char* CommandMethod = "Receiver";
constexpr float CommandPatienceSeconds = 30;  // real time to wait for the object before giving up

// Holds command lines until the object that takes them exists (the game scene loads after the
// loading scene), then hands them to the host service as the host would send them.
class HostCommandFeeder final : public engine::WorldService {
public:
    void FrameBegin(engine::World& world) override {
        if (lines.empty()) return;
        auto& host = engine::host::HostService::Of(world);
        if (world.Find(CommandObject) && host.IsAllowedReceiver(CommandObject, CommandMethod)) {
            for (std::string& line : lines) host.Post(CommandObject, CommandMethod, std::move(line));
            lines.clear();
            return;
        }
        if (world.time().realtimeSinceStartup > CommandPatienceSeconds) {
            engine::LogWarning("{} host command(s) not sent: no object \"{}\" after {} s", lines.size(), CommandObject,
                               CommandPatienceSeconds);
            lines.clear();
        }
    }
    int order() const override { return -60; }  // before the host service delivers this frame's messages

    std::vector<std::string> lines;
};

engine::host::DevelopmentHost* DevHost(engine::World& world) {
    auto& service = engine::host::HostService::Of(world);
    return service.hasHost() ? dynamic_cast<engine::host::DevelopmentHost*>(&service.host()) : nullptr;
}

}  // namespace

void InstallDevelopmentHost(engine::World& world, const Options& options) {
    std::string error;
    std::string mode = !options.ads.empty() ? options.ads : options.headless ? "skip" : "delay 3";
    auto settings = engine::host::ParseDevelopmentAdMode(mode, error);
    if (!settings) {  // --ads was checked with the other flags; keep a safe mode anyway
        engine::LogWarning("{}", error);
        settings = engine::host::DevelopmentHostSettings{};
    }
    auto host = std::make_unique<engine::host::DevelopmentHost>(*settings);
    host->SetQuitHandler([&world] { engine::Application::Of(world).Quit(); });
    engine::host::HostService::Of(world).SetHost(std::move(host));
}

bool SetDevelopmentAdMode(engine::World& world, const std::string& mode, float seconds, std::string& error) {
    engine::host::DevelopmentHost* host = DevHost(world);
    if (!host) {
        error = "this run has no development host";
        return false;
    }
    std::string text = mode == "delay" ? "delay " + std::to_string(seconds) : mode;
    auto settings = engine::host::ParseDevelopmentAdMode(text, error, host->settings());
    if (!settings) return false;
    host->SetSettings(*settings);
    engine::Log("[dev host] ads mode {}", text);
    return true;
}

void SendHostCommands(engine::World& world, std::vector<std::string> lines) {
    if (lines.empty()) return;
    auto* feeder = world.GetService<HostCommandFeeder>();
    if (!feeder) feeder = &world.AddService(std::make_unique<HostCommandFeeder>());
    for (auto& l : lines) feeder->lines.push_back(std::move(l));
}

}  // namespace foam
