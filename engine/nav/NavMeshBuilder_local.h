// engine/nav/NavMeshBuilder_local.h — the Recast side of a bake (private to the nav module).
//
// A bake turns triangles into compressed tile-cache layers (one per walkable floor of each tile) and the
// Detour mesh tiles built from them. Tiles are independent, so workers build them in any order into
// fixed slots; the result is the same for any number of workers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <recastnavigation/DetourTileCache.h>
#include <recastnavigation/DetourTileCacheBuilder.h>

#include "engine/core/Math.h"
#include "engine/nav/NavMeshBuildInput.h"

struct dtNavMeshCreateParams;

namespace engine {

// One off-mesh connection as it goes into the mesh.
struct LinkDef {
    Vector3 start, end;
    float radius = 0.5f;
    bool bidirectional = true;
    uint32_t id = 0;  // user id in Detour; the OffMeshLink slot + 1
};

// Layers are stored uncompressed: tiles are small and the cache file is not the bottleneck.
struct PassThroughCompressor final : dtTileCacheCompressor {
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override;
    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                        const int maxBufferSize, int* bufferSize) override;
};

// Sets polygon flags and adds the links whose start lies in the tile being built.
struct LinkMeshProcess final : dtTileCacheMeshProcess {
    const std::vector<LinkDef>* links = nullptr;
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override;

    std::vector<float> verts, rads;
    std::vector<unsigned char> dirs, areas;
    std::vector<unsigned short> flags;
    std::vector<unsigned int> ids;
};

struct BakedTile {
    int tx = 0, ty = 0, layer = 0;
    std::vector<uint8_t> layerData;  // tile-cache layer (header + grids)
    std::vector<uint8_t> meshData;   // Detour tile; empty when the layer has no polygons
};

struct BakeResult {
    float orig[3] = {0, 0, 0};
    float cs = 0.25f, ch = 0.2f;
    int tileSize = 48;
    int tilesX = 0, tilesZ = 0;
    float walkableHeight = 2, walkableRadius = 0.5f, walkableClimb = 0.4f, maxError = 1.3f;
    int maxObstacles = 4096;
    std::vector<BakedTile> tiles;  // ordered by tz, tx, layer
    int polygons = 0;
};

// Effective cell sizes of a settings block (0 means derived).
void EffectiveCells(const NavMeshBuildSettings& s, float& cs, float& ch);

// Off-mesh links are added afterwards, when the tile cache rebuilds the tiles holding their starts.
bool BakeTiles(const NavMeshBuildSettings& settings, const NavMeshBuildInput& input, int threads, BakeResult& out,
               std::string& error);

// Builds the Detour tile of one layer (no obstacles), as dtTileCache::buildNavMeshTile does.
bool BuildMeshTile(const BakeResult& params, BakedTile& tile, dtTileCacheAlloc& alloc, dtTileCacheCompressor& comp,
                   LinkMeshProcess& proc, std::string& error);

uint64_t HashBake(const NavMeshBuildSettings& settings, const NavMeshBuildInput& input);
bool SaveBake(const std::string& file, uint64_t hash, const BakeResult& result, std::string& error);
bool LoadBake(const std::string& file, uint64_t hash, BakeResult& result, std::string& error);

}  // namespace engine
