// app/StateDump.h — the JSON state dump of a run: frame, time, saved keys, log, objects.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace engine {
class World;
class KeyValueStore;
}  // namespace engine

namespace foam {

// Every object of every loaded scene (and the persistent ones) with its path, name, tag, layer,
// active flags, world position, local scale and each component's type and registered fields.
nlohmann::json DumpState(engine::World& world, const engine::KeyValueStore* store,
                         const std::vector<engine::LogEntry>& log);

// Writes the dump to `path` through a temporary file renamed into place; false with `error` set.
bool WriteJsonFile(const std::string& path, const nlohmann::json& json, std::string& error);

}  // namespace foam
