// app/AppServices.h — wires the engine's services into the world and runs the frame loop.
#pragma once

#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/ScenarioScript.h"

#include <optional>

namespace engine {
class World;
class KeyValueStore;
class CaptureLogSink;
}  // namespace engine

namespace foam {

class AppServices final {
public:
    AppServices(engine::World& world, const Options& options, const engine::CaptureLogSink& log,
                std::optional<ScenarioScript> script);
    ~AppServices();

    // Installs every service; false with `error` set when something the run needs is missing.
    bool Install(std::string& error);
    // Runs frames until the run ends (frame count, script end, window closed, quit request);
    // returns the exit status.
    int Run();
    // Saves and closes what must be closed before the dump is written.
    void Shutdown();
    // The saved-key store when it was opened (nullptr otherwise).
    const engine::KeyValueStore* store() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace foam
