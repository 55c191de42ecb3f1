// The navmesh cache in the save folder is outside input: a file with a valid checksum but crafted
// counts, sizes or grid parameters is refused and baked again, never handed to Detour.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshBuilder_local.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

// Byte offsets in the cache file (all fields little-endian).
constexpr size_t kCellSize = 28, kTileSize = 56, kLayerCount = 72;
constexpr size_t kFirstLayerTx = 76, kFirstLayerWidth = 116, kFirstLayerMaxX = 119;
// The first layer's grids (16 x 16 cells: heights, areas, connections) and a walkable cell in its middle
// whose -x neighbour is walkable too.
constexpr size_t kFirstLayerAreas = 122 + 256, kFirstLayerCons = 122 + 512, kMiddleCell = 8 + 8 * 16;

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void PutLe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// Seals the bytes before the checksum again, the way a crafted file that passes the checksum would.
void Reseal(std::vector<uint8_t>& b, uint64_t contentHash) {
    uint64_t sum = CacheChecksum(b.data(), b.size() - 8, contentHash);
    for (int i = 0; i < 8; ++i) b[b.size() - 8 + static_cast<size_t>(i)] = static_cast<uint8_t>(sum >> (8 * i));
}

}  // namespace

TEST(NavMeshCache, CraftedFilesAreRefusedAndRebakedWithOneWarning) {
    test_support::TempDir dir("foam-navcache");
    ASSERT_FALSE(dir.path.empty());
    NavMeshBuildSettings settings;
    settings.agentRadius = 0.4f;
    settings.cellSize = 0.25f;
    settings.tileSize = 16;  // a 4 x 4 floor: one small tile, the smallest file
    NavMeshBuildInput input;
    input.AddBox(Matrix4x4::identity(), {0, -0.5f, 0}, {2, 0.5f, 2});
    const uint64_t hash = HashBake(settings, input);

    World world;
    NavMesh& nav = NavMesh::Of(world);
    nav.SetCacheDirectory(dir.path);
    std::string error;
    ASSERT_TRUE(nav.Bake(settings, input, &error)) << error;
    std::vector<std::filesystem::path> files;
    for (auto& e : std::filesystem::directory_iterator(dir.path)) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    const std::string file = files[0].string();
    const std::vector<uint8_t> good = ReadFile(file);
    ASSERT_GT(good.size(), kFirstLayerMaxX + 8);
    ASSERT_TRUE(nav.Bake(settings, input, &error));
    ASSERT_TRUE(nav.lastBake().fromCache);

    struct Case {
        const char* what;
        void (*craft)(std::vector<uint8_t>&);
        bool reseal;
    };
    const Case cases[] = {
        // A cell size near zero made nearest-polygon queries walk millions of tiles.
        {"tiny cell size", [](std::vector<uint8_t>& b) { PutLe32(b, kCellSize, 0x00000001); }, true},
        {"tile size 0", [](std::vector<uint8_t>& b) { PutLe32(b, kTileSize, 0); }, true},
        {"layer count beyond the bytes", [](std::vector<uint8_t>& b) { PutLe32(b, kLayerCount, 0xFFFFFFFFu); }, true},
        {"layer wider than its grid bytes", [](std::vector<uint8_t>& b) { b[kFirstLayerWidth] = 255; }, true},
        {"layer edge past its width", [](std::vector<uint8_t>& b) { b[kFirstLayerMaxX] = 200; }, true},
        {"layer outside the tile grid", [](std::vector<uint8_t>& b) { PutLe32(b, kFirstLayerTx, 100000); }, true},
        {"cut short", [](std::vector<uint8_t>& b) { b.erase(b.end() - 40, b.end() - 8); }, true},
        // Connections Recast never makes: Detour's contour building divided by zero on some of them.
        {"a link and a portal the same way", [](std::vector<uint8_t>& b) { b[kFirstLayerCons + kMiddleCell] |= 0x10; }, true},
        {"an empty cell with links", [](std::vector<uint8_t>& b) { b[kFirstLayerAreas + kMiddleCell] = 0; }, true},
        {"a link one way only", [](std::vector<uint8_t>& b) { b[kFirstLayerCons + kMiddleCell - 1] &= 0xfb; }, true},
        // Sealed without this build's key (a plain checksum over the bytes): refused as well.
        {"another build's checksum", [](std::vector<uint8_t>& b) { b[kCellSize] ^= 1; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        c.craft(bytes);
        if (c.reseal) Reseal(bytes, hash);
        WriteFile(file, bytes);
        CaptureLogSink log;
        {
            ScopedLogSink scoped(log);
            World w;  // a fresh service: its one warning is this file's
            NavMesh& n = NavMesh::Of(w);
            n.SetCacheDirectory(dir.path);
            ASSERT_TRUE(n.Bake(settings, input, &error)) << error;
            EXPECT_FALSE(n.lastBake().fromCache);
            NavMeshPath path;
            EXPECT_TRUE(n.CalculatePath({-1, 0, -1}, {1, 0, 1}, path));
            EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
            WriteFile(file, bytes);  // a second bad read by the same service is not reported again
            ASSERT_TRUE(n.Bake(settings, input, &error)) << error;
        }
        EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
        EXPECT_TRUE(log.Contains("ignored"));
        // The rebake wrote a good file back.
        World w;
        NavMesh& n = NavMesh::Of(w);
        n.SetCacheDirectory(dir.path);
        ASSERT_TRUE(n.Bake(settings, input, &error));
        EXPECT_TRUE(n.lastBake().fromCache);
    }
}
