// Feeds arbitrary bytes to the navmesh cache reader as the cache file of a small scene. The bytes are
// sealed with the right checksum first, so the search gets past it into the parser and the checks
// behind it. A bake must always succeed (from the file or afresh) and queries must answer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshBuilder_local.h"
#include "tests/fuzz/ScratchDir.h"

namespace {

struct Scene {
    engine::NavMeshBuildSettings settings;
    engine::NavMeshBuildInput input;
    fuzz::ScratchDir scratch{"foam-navcache-fuzz-"};
    std::string dir = scratch.path().string(), file;
    uint64_t hash = 0;
    Scene() {
        settings.agentRadius = 0.4f;
        settings.cellSize = 0.25f;
        settings.tileSize = 16;
        input.AddBox(engine::Matrix4x4::identity(), {0, -0.5f, 0}, {4, 0.5f, 4});
        hash = engine::HashBake(settings, input);
        char name[32];
        std::snprintf(name, sizeof(name), "/%016llx.navmesh", static_cast<unsigned long long>(hash));
        file = dir + name;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Scene scene;
    std::vector<uint8_t> bytes(data, data + size);
    if (bytes.size() >= 8) {
        uint64_t sum = engine::CacheChecksum(bytes.data(), bytes.size() - 8, scene.hash);
        for (int i = 0; i < 8; ++i) bytes[bytes.size() - 8 + static_cast<size_t>(i)] = static_cast<uint8_t>(sum >> (8 * i));
    }
    std::error_code ec;
    std::filesystem::create_directories(scene.dir, ec);
    if (ec) return 0;
    {
        std::ofstream f(scene.file, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    engine::World world;
    engine::NavMesh& nav = engine::NavMesh::Of(world);
    nav.SetCacheDirectory(scene.dir);
    std::string error;
    if (!nav.Bake(scene.settings, scene.input, &error)) __builtin_trap();
    engine::NavMeshPath path;
    engine::NavMeshHit hit;
    nav.SamplePosition({1, 0, 1}, hit, 2.0f);
    nav.CalculatePath({-3, 0, -3}, {3, 0, 3}, path);
    return 0;
}
