// app/HostSetup.h — the native host of a desktop run: the development host and the command lines
// given with --host-command, sent to "AutoAdSettings" once that object exists.
#pragma once

#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace engine {
class World;
}

namespace foam {

// Installs the development host: the --ads mode, or "delay 3" in play mode and "skip" headless
// (adverts not available, nothing paid) when none is given.
void InstallDevelopmentHost(engine::World& world, const Options& options);
// Switches the development host's advert mode ("instant", "delay", "skip", "fail"; seconds for
// delay). False with `error` set on a bad mode.
bool SetDevelopmentAdMode(engine::World& world, const std::string& mode, float seconds, std::string& error);
// Queues command lines for "AutoAdSettings"; they are sent at the first frame that finds it.
void SendHostCommands(engine::World& world, std::vector<std::string> lines);

}  // namespace foam
