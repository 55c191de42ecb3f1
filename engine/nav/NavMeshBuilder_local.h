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

// A carving obstacle in world space, as the tile rebuilds mark it (a copy: workers never see components).
struct CarveShape {
    enum class Kind : uint8_t { Cylinder, Box, OrientedBox } kind = Kind::Box;
    float a[3] = {0, 0, 0};  // cylinder base centre, box min corner, oriented box centre
    float b[3] = {0, 0, 0};  // box max corner, oriented box half extents
    float radius = 0, height = 0;
    float rotAux[2] = {0, 0};  // oriented box: the yaw as Detour's marking takes it
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};  // world bounds
};

struct BakeResult {
    float orig[3] = {0, 0, 0};
    float cs = 0.25f, ch = 0.2f;
    int tileSize = 48;
    int tilesX = 0, tilesZ = 0;
    float walkableHeight = 2, walkableRadius = 0.5f, walkableClimb = 0.4f, maxError = 1.3f;
    int maxObstacles = 4096;
    float ymax = 0;  // top of the voxel grid (the highest input point plus the agent's height)
    std::vector<BakedTile> tiles;  // ordered by tz, tx, layer
    int polygons = 0;
};

// Effective cell sizes of a settings block (0 means derived).
void EffectiveCells(const NavMeshBuildSettings& s, float& cs, float& ch);

// Off-mesh links are added afterwards, when the tile cache rebuilds the tiles holding their starts.
bool BakeTiles(const NavMeshBuildSettings& settings, const NavMeshBuildInput& input, int threads, BakeResult& out,
               std::string& error);

// Builds the Detour tile of one layer with the given obstacles cut out (null: none).
bool BuildMeshTile(const BakeResult& params, BakedTile& tile, dtTileCacheAlloc& alloc, dtTileCacheCompressor& comp,
                   LinkMeshProcess& proc, std::string& error, const std::vector<CarveShape>* carve = nullptr);

// One tile rebuilt off the main thread. Everything it reads is its own copy or immutable while it runs.
struct TileRebuild {
    int tx = 0, tz = 0;
    const NavMeshBuildInput* input = nullptr;  // set: the tile's layers are voxelized again from it
    std::vector<std::vector<uint8_t>> layers;  // in: the tile's layers (replaced when voxelized again)
    std::vector<CarveShape> carve;              // obstacles overlapping the tile
    std::vector<std::vector<uint8_t>> meshes;   // out: one Detour tile per layer (empty: no polygons)
    std::string error;
};
// Rebuilds the tiles of `jobs` (layers again from `settings` and the jobs' input where asked, then
// polygons) on `threads` threads, the calling one included.
void RebuildTiles(const NavMeshBuildSettings& settings, const BakeResult& params, const std::vector<LinkDef>& links,
                  std::vector<TileRebuild>& jobs, int threads);

// The grid of a bake (origin, cells, tiles; no tiles built): what a cache file must agree with.
bool PlanGrid(const NavMeshBuildSettings& settings, const NavMeshBuildInput& input, BakeResult& out, std::string& error);
// Builds the Detour tile of every layer of `result` (a bake read from the cache).
bool BuildMeshTiles(BakeResult& result, int threads, std::string& error);

uint64_t HashBake(const NavMeshBuildSettings& settings, const NavMeshBuildInput& input);
// The cache file's checksum over its bytes before the checksum (keyed to this build and the content).
uint64_t CacheChecksum(const uint8_t* data, size_t size, uint64_t contentHash);
bool SaveBake(const std::string& file, uint64_t hash, const BakeResult& result, std::string& error);
// Reads a cache file; every count, size and parameter is checked against the bytes and against
// `expected` (PlanGrid of the same settings and scene) before anything is built from it. The mesh
// tiles are left empty (BuildMeshTiles).
bool LoadBake(const std::string& file, uint64_t hash, const BakeResult& expected, BakeResult& result, std::string& error);

}  // namespace engine
