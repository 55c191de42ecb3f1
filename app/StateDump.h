// app/StateDump.h — the JSON state dump of a run: frame, time, saved keys, log, objects.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"

namespace engine {
class World;
class KeyValueStore;
}  // namespace engine

namespace foam {

// Field values as the dump writes them: references become object paths ("/A/B", "/A/B#Type").
class DumpWriteContext final : public engine::WriteContext {
public:
    explicit DumpWriteContext(engine::World& world);
    std::string PathOf(const engine::Object* object) override;
    std::string AssetPath(const void* asset) override;

private:
    engine::World& world_;
};

// Every object of every loaded scene (and the persistent ones) with its path, name, tag, layer,
// active flags, world position, local scale and each component's type and registered fields.
nlohmann::json DumpState(engine::World& world, const engine::KeyValueStore* store,
                         const std::vector<engine::LogEntry>& log);

// Writes the dump to `path` through a temporary file renamed into place; false with `error` set.
bool WriteJsonFile(const std::string& path, const nlohmann::json& json, std::string& error);

}  // namespace foam
