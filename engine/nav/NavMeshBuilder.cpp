#include "engine/nav/NavMeshBuilder_local.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

namespace engine {

namespace {
constexpr uint8_t kPolyWalk = 1;  // the one poly flag: agents' filters include it
constexpr uint32_t kCacheMagic = 0x564E4146;  // "FANV"
constexpr uint32_t kCacheVersion = 1;
}  // namespace

dtStatus PassThroughCompressor::compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                                         const int maxCompressedSize, int* compressedSize) {
    if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(compressed, buffer, static_cast<size_t>(bufferSize));
    *compressedSize = bufferSize;
    return DT_SUCCESS;
}

dtStatus PassThroughCompressor::decompress(const unsigned char* compressed, const int compressedSize,
                                           unsigned char* buffer, const int maxBufferSize, int* bufferSize) {
    if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(buffer, compressed, static_cast<size_t>(compressedSize));
    *bufferSize = compressedSize;
    return DT_SUCCESS;
}

void LinkMeshProcess::process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) {
    for (int i = 0; i < params->polyCount; ++i) {
        polyAreas[i] = 0;
        polyFlags[i] = kPolyWalk;
    }
    verts.clear();
    rads.clear();
    dirs.clear();
    areas.clear();
    flags.clear();
    ids.clear();
    if (links) {
        // Detour keeps a link in the tile (and layer) that holds its start; it drops the others itself,
        // this only trims the list.
        for (const LinkDef& l : *links) {
            if (l.start.x < params->bmin[0] - l.radius || l.start.x > params->bmax[0] + l.radius ||
                l.start.z < params->bmin[2] - l.radius || l.start.z > params->bmax[2] + l.radius)
                continue;
            for (float v : {l.start.x, l.start.y, l.start.z, l.end.x, l.end.y, l.end.z}) verts.push_back(v);
            rads.push_back(l.radius);
            dirs.push_back(l.bidirectional ? DT_OFFMESH_CON_BIDIR : 0);
            areas.push_back(0);
            flags.push_back(kPolyWalk);
            ids.push_back(l.id);
        }
    }
    params->offMeshConCount = static_cast<int>(rads.size());
    params->offMeshConVerts = verts.empty() ? nullptr : verts.data();
    params->offMeshConRad = rads.empty() ? nullptr : rads.data();
    params->offMeshConDir = dirs.empty() ? nullptr : dirs.data();
    params->offMeshConAreas = areas.empty() ? nullptr : areas.data();
    params->offMeshConFlags = flags.empty() ? nullptr : flags.data();
    params->offMeshConUserID = ids.empty() ? nullptr : ids.data();
}

void EffectiveCells(const NavMeshBuildSettings& s, float& cs, float& ch) {
    cs = s.cellSize > 0 ? s.cellSize : std::max(0.05f, s.agentRadius * 0.5f);
    ch = s.cellHeight > 0 ? s.cellHeight : std::max(0.05f, cs * 0.5f);
}

bool BuildMeshTile(const BakeResult& r, BakedTile& tile, dtTileCacheAlloc& alloc, dtTileCacheCompressor& comp,
                   LinkMeshProcess& proc, std::string& error, const std::vector<CarveShape>* carve) {
    tile.meshData.clear();
    dtTileCacheLayer* layer = nullptr;
    dtTileCacheContourSet* lcset = nullptr;
    dtTileCachePolyMesh* lmesh = nullptr;
    auto cleanup = [&] {
        if (layer) dtFreeTileCacheLayer(&alloc, layer);
        if (lcset) dtFreeTileCacheContourSet(&alloc, lcset);
        if (lmesh) dtFreeTileCachePolyMesh(&alloc, lmesh);
    };
    const int climbVx = static_cast<int>(r.walkableClimb / r.ch);
    bool ok = dtStatusSucceed(dtDecompressTileCacheLayer(&alloc, &comp, tile.layerData.data(),
                                                         static_cast<int>(tile.layerData.size()), &layer));
    if (ok && carve)
        for (const CarveShape& c : *carve) {
            const float* o = layer->header->bmin;
            if (c.kind == CarveShape::Kind::Cylinder) dtMarkCylinderArea(*layer, o, r.cs, r.ch, c.a, c.radius, c.height, 0);
            else if (c.kind == CarveShape::Kind::Box) dtMarkBoxArea(*layer, o, r.cs, r.ch, c.a, c.b, 0);
            else dtMarkBoxArea(*layer, o, r.cs, r.ch, c.a, c.b, c.rotAux, 0);
        }
    ok = ok && dtStatusSucceed(dtBuildTileCacheRegions(&alloc, *layer, climbVx)) &&
              (lcset = dtAllocTileCacheContourSet(&alloc)) != nullptr &&
              dtStatusSucceed(dtBuildTileCacheContours(&alloc, *layer, climbVx, r.maxError, *lcset)) &&
              (lmesh = dtAllocTileCachePolyMesh(&alloc)) != nullptr &&
              dtStatusSucceed(dtBuildTileCachePolyMesh(&alloc, *lcset, *lmesh));
    if (!ok) {
        error = "navmesh bake: building the polygons of tile " + std::to_string(tile.tx) + "," + std::to_string(tile.ty) +
                " failed";
        cleanup();
        return false;
    }
    if (lmesh->npolys == 0) {
        cleanup();
        return true;
    }
    dtNavMeshCreateParams p;
    std::memset(&p, 0, sizeof(p));
    p.verts = lmesh->verts;
    p.vertCount = lmesh->nverts;
    p.polys = lmesh->polys;
    p.polyAreas = lmesh->areas;
    p.polyFlags = lmesh->flags;
    p.polyCount = lmesh->npolys;
    p.nvp = DT_VERTS_PER_POLYGON;
    p.walkableHeight = r.walkableHeight;
    p.walkableRadius = r.walkableRadius;
    p.walkableClimb = r.walkableClimb;
    p.tileX = layer->header->tx;
    p.tileY = layer->header->ty;
    p.tileLayer = layer->header->tlayer;
    p.cs = r.cs;
    p.ch = r.ch;
    p.buildBvTree = false;
    dtVcopy(p.bmin, layer->header->bmin);
    dtVcopy(p.bmax, layer->header->bmax);
    proc.process(&p, lmesh->areas, lmesh->flags);
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) {
        error = "navmesh bake: tile " + std::to_string(tile.tx) + "," + std::to_string(tile.ty) + " has too many vertices";
        cleanup();
        return false;
    }
    tile.meshData.assign(data, data + size);
    dtFree(data);
    cleanup();
    return true;
}

namespace {

// Clears the walkable spans of every connected piece smaller than `minSpans` that does not reach the
// edge of the field. The field includes the tile's border, so a small piece across a tile edge is seen
// whole by both tiles and both drop it; a piece reaching the field's edge may go on beyond it and stays.
void RemoveClosedPockets(rcCompactHeightfield& chf, int minSpans) {
    if (minSpans <= 0) return;
    const int w = chf.width, h = chf.height;
    std::vector<int> cellOf(static_cast<size_t>(chf.spanCount));
    for (int c = 0; c < w * h; ++c) {
        const rcCompactCell& cell = chf.cells[c];
        for (unsigned i = cell.index, n = cell.index + cell.count; i < n; ++i) cellOf[i] = c;
    }
    std::vector<uint8_t> seen(static_cast<size_t>(chf.spanCount), 0);
    std::vector<int> members, stack;
    for (int start = 0; start < chf.spanCount; ++start) {
        if (chf.areas[start] == RC_NULL_AREA || seen[static_cast<size_t>(start)]) continue;
        members.clear();
        stack.assign(1, start);
        seen[static_cast<size_t>(start)] = 1;
        bool open = false;
        while (!stack.empty()) {
            const int si = stack.back();
            stack.pop_back();
            members.push_back(si);
            const int x = cellOf[static_cast<size_t>(si)] % w, z = cellOf[static_cast<size_t>(si)] / w;
            if (x == 0 || z == 0 || x == w - 1 || z == h - 1) open = true;
            const rcCompactSpan& span = chf.spans[si];
            for (int dir = 0; dir < 4; ++dir) {
                const int con = rcGetCon(span, dir);
                if (con == RC_NOT_CONNECTED) continue;
                const int nx = x + rcGetDirOffsetX(dir), nz = z + rcGetDirOffsetY(dir);
                const int ni = static_cast<int>(chf.cells[nx + nz * w].index) + con;
                if (chf.areas[ni] == RC_NULL_AREA || seen[static_cast<size_t>(ni)]) continue;
                seen[static_cast<size_t>(ni)] = 1;
                stack.push_back(ni);
            }
        }
        if (!open && static_cast<int>(members.size()) < minSpans)
            for (int si : members) chf.areas[si] = RC_NULL_AREA;
    }
}

struct TileJob {
    std::vector<BakedTile> layers;
    std::string error;
    int polygons = 0;
};

void BuildTile(int tx, int tz, const rcConfig& base, const BakeResult& r, const NavMeshBuildInput& input,
               const std::vector<int>& tris, const std::vector<LinkDef>& links, TileJob& job,
               const std::vector<CarveShape>* carve = nullptr) {
    rcContext ctx(false);
    rcConfig cfg = base;
    const float tcs = static_cast<float>(cfg.tileSize) * cfg.cs;
    cfg.bmin[0] = r.orig[0] + static_cast<float>(tx) * tcs - static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmin[2] = r.orig[2] + static_cast<float>(tz) * tcs - static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmax[0] = r.orig[0] + static_cast<float>(tx + 1) * tcs + static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmax[2] = r.orig[2] + static_cast<float>(tz + 1) * tcs + static_cast<float>(cfg.borderSize) * cfg.cs;

    rcHeightfield* hf = rcAllocHeightfield();
    rcCompactHeightfield* chf = nullptr;
    rcHeightfieldLayerSet* lset = nullptr;
    auto fail = [&](const char* what) {
        job.error = std::string("navmesh bake: ") + what + " failed in tile " + std::to_string(tx) + "," + std::to_string(tz);
    };
    do {
        if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
            fail("allocating the heightfield");
            break;
        }
        const int nt = static_cast<int>(tris.size());
        std::vector<int> idx(static_cast<size_t>(nt) * 3);
        std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
        for (int i = 0; i < nt; ++i)
            for (int k = 0; k < 3; ++k)
                idx[static_cast<size_t>(i * 3 + k)] = input.indices[static_cast<size_t>(tris[static_cast<size_t>(i)] * 3 + k)];
        const int nv = static_cast<int>(input.vertices.size() / 3);
        rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, input.vertices.data(), nv, idx.data(), nt, areas.data());
        for (int i = 0; i < nt; ++i)
            if (!input.walkable[static_cast<size_t>(tris[static_cast<size_t>(i)])]) areas[static_cast<size_t>(i)] = RC_NULL_AREA;
        if (nt > 0 && !rcRasterizeTriangles(&ctx, input.vertices.data(), nv, idx.data(), areas.data(), nt, *hf,
                                            cfg.walkableClimb)) {
            fail("rasterizing");
            break;
        }
        rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
        rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
        rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);
        chf = rcAllocCompactHeightfield();
        if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf)) {
            fail("compacting the heightfield");
            break;
        }
        rcFreeHeightField(hf);
        hf = nullptr;
        if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) {
            fail("eroding by the agent radius");
            break;
        }
        RemoveClosedPockets(*chf, cfg.minRegionArea);
        lset = rcAllocHeightfieldLayerSet();
        if (!lset || !rcBuildHeightfieldLayers(&ctx, *chf, cfg.borderSize, cfg.walkableHeight, *lset)) {
            fail("building layers");
            break;
        }
        PassThroughCompressor comp;
        dtTileCacheAlloc alloc;
        LinkMeshProcess proc;
        proc.links = &links;
        for (int i = 0; i < lset->nlayers; ++i) {
            const rcHeightfieldLayer* layer = &lset->layers[i];
            dtTileCacheLayerHeader header;
            header.magic = DT_TILECACHE_MAGIC;
            header.version = DT_TILECACHE_VERSION;
            header.tx = tx;
            header.ty = tz;
            header.tlayer = i;
            dtVcopy(header.bmin, layer->bmin);
            dtVcopy(header.bmax, layer->bmax);
            header.width = static_cast<unsigned char>(layer->width);
            header.height = static_cast<unsigned char>(layer->height);
            header.minx = static_cast<unsigned char>(layer->minx);
            header.maxx = static_cast<unsigned char>(layer->maxx);
            header.miny = static_cast<unsigned char>(layer->miny);
            header.maxy = static_cast<unsigned char>(layer->maxy);
            header.hmin = static_cast<unsigned short>(layer->hmin);
            header.hmax = static_cast<unsigned short>(layer->hmax);
            unsigned char* data = nullptr;
            int size = 0;
            if (dtStatusFailed(dtBuildTileCacheLayer(&comp, &header, layer->heights, layer->areas, layer->cons, &data, &size))) {
                fail("storing a layer");
                break;
            }
            BakedTile t;
            t.tx = tx;
            t.ty = tz;
            t.layer = i;
            t.layerData.assign(data, data + size);
            dtFree(data);
            if (!BuildMeshTile(r, t, alloc, comp, proc, job.error, carve)) break;
            if (!t.meshData.empty()) {
                const dtMeshHeader* mh = reinterpret_cast<const dtMeshHeader*>(t.meshData.data());
                job.polygons += mh->polyCount;
            }
            job.layers.push_back(std::move(t));
        }
    } while (false);
    if (hf) rcFreeHeightField(hf);
    if (chf) rcFreeCompactHeightfield(chf);
    if (lset) rcFreeHeightfieldLayerSet(lset);
}

rcConfig MakeConfig(const NavMeshBuildSettings& s, const BakeResult& r) {
    rcConfig cfg;
    std::memset(&cfg, 0, sizeof(cfg));
    cfg.cs = r.cs;
    cfg.ch = r.ch;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / r.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / r.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / r.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / r.cs);
    cfg.maxSimplificationError = s.edgeMaxError;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.minRegionArea = static_cast<int>(std::ceil(s.minRegionArea / (r.cs * r.cs)));  // in cells
    cfg.tileSize = s.tileSize;
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    cfg.bmin[1] = r.orig[1];
    cfg.bmax[1] = r.ymax;
    return cfg;
}

// Triangles whose bounds overlap tile (tx, tz) with its border.
std::vector<int> TrianglesOfTile(const NavMeshBuildInput& input, const BakeResult& r, const rcConfig& cfg, int tx, int tz) {
    const float tcs = static_cast<float>(cfg.tileSize) * r.cs;
    const float border = static_cast<float>(cfg.borderSize) * r.cs;
    const float x0 = r.orig[0] + static_cast<float>(tx) * tcs - border, x1 = x0 + tcs + 2 * border;
    const float z0 = r.orig[2] + static_cast<float>(tz) * tcs - border, z1 = z0 + tcs + 2 * border;
    std::vector<int> tris;
    for (size_t t = 0; t < input.triangleCount(); ++t) {
        float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
        for (int k = 0; k < 3; ++k) {
            const float* v = &input.vertices[static_cast<size_t>(input.indices[t * 3 + static_cast<size_t>(k)]) * 3];
            lo[0] = std::min(lo[0], v[0]);
            hi[0] = std::max(hi[0], v[0]);
            lo[1] = std::min(lo[1], v[2]);
            hi[1] = std::max(hi[1], v[2]);
        }
        if (hi[0] < x0 || lo[0] > x1 || hi[1] < z0 || lo[1] > z1) continue;
        tris.push_back(static_cast<int>(t));
    }
    return tris;
}

}  // namespace

void RebuildTiles(const NavMeshBuildSettings& settings, const BakeResult& params, const std::vector<LinkDef>& links,
                  std::vector<TileRebuild>& jobs) {
    const rcConfig cfg = MakeConfig(settings, params);
    PassThroughCompressor comp;
    dtTileCacheAlloc alloc;
    LinkMeshProcess proc;
    proc.links = &links;
    for (TileRebuild& job : jobs) {
        job.meshes.clear();
        if (job.input) {
            TileJob built;
            BuildTile(job.tx, job.tz, cfg, params, *job.input, TrianglesOfTile(*job.input, params, cfg, job.tx, job.tz), links,
                      built, &job.carve);
            if (!built.error.empty()) {
                job.error = built.error;
                continue;
            }
            job.layers.clear();
            for (BakedTile& t : built.layers) {
                job.layers.push_back(std::move(t.layerData));
                job.meshes.push_back(std::move(t.meshData));
            }
            continue;
        }
        for (size_t i = 0; i < job.layers.size(); ++i) {
            BakedTile t;
            t.tx = job.tx;
            t.ty = job.tz;
            t.layer = static_cast<int>(i);
            t.layerData = job.layers[i];
            if (!BuildMeshTile(params, t, alloc, comp, proc, job.error, &job.carve)) break;
            job.meshes.push_back(std::move(t.meshData));
        }
    }
}

bool BakeTiles(const NavMeshBuildSettings& s, const NavMeshBuildInput& input, int threads, BakeResult& r,
               std::string& error) {
    const std::vector<LinkDef> links;  // links join the mesh after the bake (NavMeshInternals::CollectLinks)
    if (input.triangleCount() == 0) {
        error = "navmesh bake: no walkable geometry (no NavMeshSource or static collider on a walkable layer)";
        return false;
    }
    float bmin[3] = {1e30f, 1e30f, 1e30f}, bmax[3] = {-1e30f, -1e30f, -1e30f};
    for (size_t i = 0; i < input.vertices.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            bmin[k] = std::min(bmin[k], input.vertices[i + static_cast<size_t>(k)]);
            bmax[k] = std::max(bmax[k], input.vertices[i + static_cast<size_t>(k)]);
        }
    EffectiveCells(s, r.cs, r.ch);
    r.tileSize = s.tileSize;
    r.walkableHeight = s.agentHeight;
    r.walkableRadius = s.agentRadius;
    r.walkableClimb = s.agentMaxClimb;
    r.maxError = s.edgeMaxError;
    r.maxObstacles = s.maxObstacles;
    dtVcopy(r.orig, bmin);
    const float tcs = static_cast<float>(s.tileSize) * r.cs;
    r.tilesX = std::max(1, static_cast<int>(std::ceil((bmax[0] - bmin[0]) / tcs)));
    r.tilesZ = std::max(1, static_cast<int>(std::ceil((bmax[2] - bmin[2]) / tcs)));
    if (static_cast<int64_t>(r.tilesX) * r.tilesZ > 16384) {
        error = "navmesh bake: the scene spans " + std::to_string(r.tilesX) + " x " + std::to_string(r.tilesZ) +
                " tiles; raise cellSize or tileSize";
        return false;
    }

    r.ymax = bmax[1] + s.agentHeight;  // headroom above the highest surface
    const rcConfig cfg = MakeConfig(s, r);

    // Bin triangles by the tiles (with their borders) their bounds overlap.
    const size_t tileCount = static_cast<size_t>(r.tilesX) * static_cast<size_t>(r.tilesZ);
    std::vector<std::vector<int>> bins(tileCount);
    const float border = static_cast<float>(cfg.borderSize) * r.cs;
    for (size_t t = 0; t < input.triangleCount(); ++t) {
        float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
        for (int k = 0; k < 3; ++k) {
            const float* v = &input.vertices[static_cast<size_t>(input.indices[t * 3 + static_cast<size_t>(k)]) * 3];
            lo[0] = std::min(lo[0], v[0]);
            hi[0] = std::max(hi[0], v[0]);
            lo[1] = std::min(lo[1], v[2]);
            hi[1] = std::max(hi[1], v[2]);
        }
        int x0 = std::clamp(static_cast<int>(std::floor((lo[0] - r.orig[0] - border) / tcs)), 0, r.tilesX - 1);
        int x1 = std::clamp(static_cast<int>(std::floor((hi[0] - r.orig[0] + border) / tcs)), 0, r.tilesX - 1);
        int z0 = std::clamp(static_cast<int>(std::floor((lo[1] - r.orig[2] - border) / tcs)), 0, r.tilesZ - 1);
        int z1 = std::clamp(static_cast<int>(std::floor((hi[1] - r.orig[2] + border) / tcs)), 0, r.tilesZ - 1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                bins[static_cast<size_t>(z) * static_cast<size_t>(r.tilesX) + static_cast<size_t>(x)].push_back(static_cast<int>(t));
    }

    std::vector<TileJob> jobs(tileCount);
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i = next.fetch_add(1); i < tileCount; i = next.fetch_add(1)) {
            int tx = static_cast<int>(i % static_cast<size_t>(r.tilesX));
            int tz = static_cast<int>(i / static_cast<size_t>(r.tilesX));
            BuildTile(tx, tz, cfg, r, input, bins[i], links, jobs[i]);
        }
    };
    int n = std::clamp(threads, 1, static_cast<int>(tileCount));
    std::vector<std::thread> pool;
    for (int i = 1; i < n; ++i) pool.emplace_back(worker);
    worker();
    for (auto& t : pool) t.join();

    r.tiles.clear();
    r.polygons = 0;
    for (auto& job : jobs) {
        if (!job.error.empty()) {
            error = job.error;
            return false;
        }
        r.polygons += job.polygons;
        for (auto& t : job.layers) r.tiles.push_back(std::move(t));
    }
    return true;
}

// ---- content hash and cache file ----------------------------------------------------------------------

namespace {
struct Hasher {
    uint64_t h = 0xcbf29ce484222325ull;
    void Bytes(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            uint64_t w;
            std::memcpy(&w, p + i, 8);
            h = (h ^ w) * 0x100000001b3ull;
            h ^= h >> 29;
        }
        for (; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    }
    template <typename T>
    void Value(const T& v) {
        Bytes(&v, sizeof(v));
    }
    uint64_t Final() const {
        uint64_t x = h;
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdull;
        x ^= x >> 33;
        return x;
    }
};
}  // namespace

uint64_t HashBake(const NavMeshBuildSettings& s, const NavMeshBuildInput& input) {
    Hasher h;
    const char tag[] = "foamrun-navmesh-3";
    h.Bytes(tag, sizeof(tag));
    float cs, ch;
    EffectiveCells(s, cs, ch);
    for (float f : {s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope, cs, ch, s.edgeMaxError, s.minRegionArea})
        h.Value(f);
    h.Value(s.tileSize);
    h.Value(s.maxObstacles);
    h.Value(input.vertices.size());
    h.Bytes(input.vertices.data(), input.vertices.size() * sizeof(float));
    h.Bytes(input.indices.data(), input.indices.size() * sizeof(int32_t));
    h.Bytes(input.walkable.data(), input.walkable.size());
    return h.Final();
}

namespace {
template <typename T>
void Put(std::vector<uint8_t>& out, const T& v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), p, p + sizeof(T));
}
bool Refuse(std::string& error, const char* why) {
    error = why;
    return false;
}

template <typename T>
bool Get(const std::vector<uint8_t>& in, size_t& at, T& v) {
    if (at > in.size() || in.size() - at < sizeof(T)) return false;
    std::memcpy(&v, in.data() + at, sizeof(T));
    at += sizeof(T);
    return true;
}
}  // namespace

bool SaveBake(const std::string& file, uint64_t hash, const BakeResult& r, std::string& error) {
    std::vector<uint8_t> out;
    Put(out, kCacheMagic);
    Put(out, kCacheVersion);
    Put(out, hash);
    for (float f : {r.orig[0], r.orig[1], r.orig[2], r.cs, r.ch, r.walkableHeight, r.walkableRadius, r.walkableClimb, r.maxError})
        Put(out, f);
    for (int i : {r.tileSize, r.tilesX, r.tilesZ, r.maxObstacles, r.polygons}) Put(out, static_cast<int32_t>(i));
    Put(out, static_cast<uint32_t>(r.tiles.size()));
    for (const BakedTile& t : r.tiles) {
        for (int i : {t.tx, t.ty, t.layer}) Put(out, static_cast<int32_t>(i));
        Put(out, static_cast<uint32_t>(t.layerData.size()));
        Put(out, static_cast<uint32_t>(t.meshData.size()));
        out.insert(out.end(), t.layerData.begin(), t.layerData.end());
        out.insert(out.end(), t.meshData.begin(), t.meshData.end());
    }
    Hasher check;
    check.Bytes(out.data(), out.size());
    Put(out, check.Final());
    std::string tmp = file + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) {
            error = "cannot write " + tmp;
            return false;
        }
        f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
        if (!f) {
            error = "writing " + tmp + " failed";
            return false;
        }
    }
    if (std::rename(tmp.c_str(), file.c_str()) != 0) {
        std::remove(tmp.c_str());
        error = "cannot replace " + file;
        return false;
    }
    return true;
}

bool LoadBake(const std::string& file, uint64_t hash, BakeResult& r, std::string& error) {
    std::ifstream f(file, std::ios::binary);
    if (!f) {
        error = "absent";
        return false;
    }
    std::vector<uint8_t> in((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (in.size() < 24) {
        error = "truncated";
        return false;
    }
    Hasher check;
    check.Bytes(in.data(), in.size() - 8);
    uint64_t stored;
    std::memcpy(&stored, in.data() + in.size() - 8, 8);
    if (stored != check.Final()) {
        error = "damaged (checksum mismatch)";
        return false;
    }
    in.resize(in.size() - 8);
    size_t at = 0;
    uint32_t magic = 0, version = 0;
    uint64_t fileHash = 0;
    if (!Get(in, at, magic) || !Get(in, at, version) || !Get(in, at, fileHash) || magic != kCacheMagic ||
        version != kCacheVersion) {
        error = "not a navmesh cache of this version";
        return false;
    }
    if (fileHash != hash) {
        error = "made from other content";
        return false;
    }
    float* floats[] = {&r.orig[0], &r.orig[1], &r.orig[2], &r.cs, &r.ch, &r.walkableHeight, &r.walkableRadius,
                       &r.walkableClimb, &r.maxError};
    for (float* p : floats)
        if (!Get(in, at, *p)) return Refuse(error, "truncated");
    int32_t ints[5];
    for (int32_t& i : ints)
        if (!Get(in, at, i)) return Refuse(error, "truncated");
    r.tileSize = ints[0];
    r.tilesX = ints[1];
    r.tilesZ = ints[2];
    r.maxObstacles = ints[3];
    r.polygons = ints[4];
    uint32_t count = 0;
    if (!Get(in, at, count) || count > 1u << 20) return Refuse(error, "bad tile count");
    r.tiles.clear();
    r.tiles.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        BakedTile t;
        int32_t tx, ty, layer;
        uint32_t ls, ms;
        if (!Get(in, at, tx) || !Get(in, at, ty) || !Get(in, at, layer) || !Get(in, at, ls) || !Get(in, at, ms))
            return Refuse(error, "truncated");
        if (in.size() - at < static_cast<size_t>(ls) + ms || ls < sizeof(dtTileCacheLayerHeader))
            return Refuse(error, "truncated tile");
        t.tx = tx;
        t.ty = ty;
        t.layer = layer;
        t.layerData.assign(in.begin() + static_cast<std::ptrdiff_t>(at), in.begin() + static_cast<std::ptrdiff_t>(at + ls));
        at += ls;
        t.meshData.assign(in.begin() + static_cast<std::ptrdiff_t>(at), in.begin() + static_cast<std::ptrdiff_t>(at + ms));
        at += ms;
        const auto* header = reinterpret_cast<const dtTileCacheLayerHeader*>(t.layerData.data());
        if (header->magic != DT_TILECACHE_MAGIC || header->version != DT_TILECACHE_VERSION)
            return Refuse(error, "bad layer data");
        r.tiles.push_back(std::move(t));
    }
    return true;
}

}  // namespace engine
