/*
 * Turns scene triangles into Detour tile data, rebuilds single tiles with carved holes, and keeps
 * a bake in a cache file. A bake plans a tile grid, sorts the triangles into tiles, voxelizes each
 * tile with Recast into layers and makes polygons from each layer. The layers are the lasting
 * result: the cache stores only them, and the polygon step can be run on them again. BakeResult
 * carries the grid and agent sizes those steps read, so it must be filled by PlanGrid or LoadBake
 * first. Worker threads share read-only input and an atomic counter, and each writes only the
 * slots it drew.
 */
#include "engine/nav/NavMeshBuilder_local.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>
#include <tuple>

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

namespace engine {

namespace {
constexpr uint8_t kPolyWalk = 1;  // the one poly flag: agents' filters include it
constexpr uint32_t kCacheMagic = 0x564E4146;  // "FANV"
constexpr uint32_t kCacheVersion = 2;
#define FOAM_NAV_STR2(x) #x
#define FOAM_NAV_STR(x) FOAM_NAV_STR2(x)
}  // namespace

// Stores the layer bytes as they are, so the compressed size equals the input size. A target that
// is too small is refused before anything is written.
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

// Runs after the polygons exist and before dtCreateNavMeshData reads params. It gives each polygon
// area 0 and the walk flag, then lists the off-mesh links that may start in this tile. params is
// left pointing into this object's vectors, so the object must live, and process must not run
// again, until the tile data has been created.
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
            // The radius widens the test: for a tile spanning x 12 to 24 and a link of radius 1, a
            // start at 11.5 is kept and one at 10.5 is skipped. A link near a border can therefore
            // be offered to several tiles.
            if (l.start.x < params->bmin[0] - l.radius || l.start.x > params->bmax[0] + l.radius ||
                l.start.z < params->bmin[2] - l.radius || l.start.z > params->bmax[2] + l.radius)
                continue;
            for (float v : {l.start.x, l.start.y, l.start.z, l.end.x, l.end.y, l.end.z}) verts.push_back(v);
            rads.push_back(l.radius);
            // Without the flag the link can be walked only from start to end.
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

// Makes the Detour mesh data of one layer from tile.layerData: decompress, carve, split into
// regions, trace contours, build polygons, serialize. A layer without polygons is a success that
// leaves meshData empty, so callers must test for that before reading a header from it. On failure
// error names the tile.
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
    // Rounded down like walkableClimb in MakeConfig, so both stages join the same steps: 0.4 /
    // 0.125 = 3.2 gives 3.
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
    // The chain stops at the first failure, so no step sees the missing result of an earlier one,
    // and cleanup frees whatever was made by then.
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
    // A layer can lose all its floor to carving or erosion. dtCreateNavMeshData would refuse an
    // empty mesh, so this case leaves early.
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
    // These three are in world units, not the voxel counts that rcConfig holds.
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
    // p points at the same area and flag arrays that process writes, so this has to run before
    // dtCreateNavMeshData copies them.
    proc.process(&p, lmesh->areas, lmesh->flags);
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) {
        error = "navmesh bake: tile " + std::to_string(tile.tx) + "," + std::to_string(tile.ty) + " has too many vertices";
        cleanup();
        return false;
    }
    // Detour allocated the buffer, so it is copied into the vector and given back with dtFree.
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
    // A span does not record its column, so this maps each span index back to its cell; x and z
    // then follow from the remainder and quotient by w.
    std::vector<int> cellOf(static_cast<size_t>(chf.spanCount));
    for (int c = 0; c < w * h; ++c) {
        const rcCompactCell& cell = chf.cells[c];
        for (unsigned i = cell.index, n = cell.index + cell.count; i < n; ++i) cellOf[i] = c;
    }
    // A span is marked when it is pushed, not when it is popped, so it enters the stack once even
    // if several neighbours reach it.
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
                // The connection value is the neighbour's position within its column, so it is
                // added to that column's first span index.
                const int ni = static_cast<int>(chf.cells[nx + nz * w].index) + con;
                if (chf.areas[ni] == RC_NULL_AREA || seen[static_cast<size_t>(ni)]) continue;
                seen[static_cast<size_t>(ni)] = 1;
                stack.push_back(ni);
            }
        }
        // With the default 4 wu² and 0.25 wu cells the limit is 64 spans: a closed piece of 63 is
        // cleared, one of 64 stays. The count is of spans left after erosion, so it is smaller
        // than the visible floor.
        if (!open && static_cast<int>(members.size()) < minSpans)
            for (int si : members) chf.areas[si] = RC_NULL_AREA;
    }
}

// The output of one tile's bake. Each tile has its own, so threads need no lock; error must be
// checked before layers is used, since a failure part way can leave earlier layers in it.
struct TileJob {
    std::vector<BakedTile> layers;
    std::string error;
    int polygons = 0;
};

// Voxelizes one tile from the triangles listed in tris and turns each resulting layer into a
// BakedTile. The do/while(false) block is there so that a failure can break out to the shared
// cleanup at the end. carve is passed on to the polygon step only, so the stored layers never
// contain it.
void BuildTile(int tx, int tz, const rcConfig& base, const BakeResult& r, const NavMeshBuildInput& input,
               const std::vector<int>& tris, const std::vector<LinkDef>& links, TileJob& job,
               const std::vector<CarveShape>* carve = nullptr) {
    rcContext ctx(false);
    rcConfig cfg = base;
    const float tcs = static_cast<float>(cfg.tileSize) * cfg.cs;
    // The field is the tile plus a border on each side. With 12 wu tiles and a 1.25 wu border,
    // tile 1 covers 10.75 to 25.25 from the origin, which is 14.5 wu or 58 cells of 0.25. The
    // heights bmin[1] and bmax[1] come from base and are the same for all tiles.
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
        // Starts at 0, the null area, because rcMarkWalkableTriangles only sets the triangles that
        // are flat enough and leaves the rest alone.
        std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
        for (int i = 0; i < nt; ++i)
            for (int k = 0; k < 3; ++k)
                idx[static_cast<size_t>(i * 3 + k)] = input.indices[static_cast<size_t>(tris[static_cast<size_t>(i)] * 3 + k)];
        const int nv = static_cast<int>(input.vertices.size() / 3);
        rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, input.vertices.data(), nv, idx.data(), nt, areas.data());
        // Triangles flagged as not walkable lose their mark but are still rasterized below, so
        // they block and limit headroom.
        for (int i = 0; i < nt; ++i)
            if (!input.walkable[static_cast<size_t>(tris[static_cast<size_t>(i)])]) areas[static_cast<size_t>(i)] = RC_NULL_AREA;
        if (nt > 0 && !rcRasterizeTriangles(&ctx, input.vertices.data(), nv, idx.data(), areas.data(), nt, *hf,
                                            cfg.walkableClimb)) {
            fail("rasterizing");
            break;
        }
        // The filters work on the solid spans and must run before compaction. The first lets
        // agents step onto low obstacles, the second removes spans beside drops higher than the
        // climb, and the third removes floor without enough headroom.
        rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
        rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
        rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);
        chf = rcAllocCompactHeightfield();
        if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf)) {
            fail("compacting the heightfield");
            break;
        }
        rcFreeHeightField(hf);
        // Nulled so that the cleanup at the end does not free it a second time. Freeing it here
        // keeps the two large fields from staying in memory together.
        hf = nullptr;
        // Pulls the floor back from walls and ledges by the agent radius, so a path for the
        // agent's centre keeps its body clear of them.
        if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) {
            fail("eroding by the agent radius");
            break;
        }
        // Runs after erosion, which can cut a floor into small pieces, and before layers are
        // built, so that no layer holds a dropped piece.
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
            // The header keeps grid sizes in single bytes. The layer has the border stripped, so
            // its width is tileSize, and the upper limit in the settings fits.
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
            // This leaves only the loop over layers; job.error is already set and the cleanup
            // below still runs.
            if (!BuildMeshTile(r, t, alloc, comp, proc, job.error, carve)) break;
            if (!t.meshData.empty()) {
                // Mesh data starts with its dtMeshHeader, so the polygon count can be read without
                // loading the tile.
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

// Converts world units to voxel counts. Height and radius round up and climb rounds down, so
// rounding never lets an agent through a tighter gap or up a higher step. With the defaults (cs
// 0.25, ch 0.125) height is 16, climb 3 and radius 2. The x and z bounds stay 0 here and are set
// per tile in BuildTile.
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
    // Erosion reads neighbours up to the radius away, so the field has to reach beyond the tile or
    // its edges would erode as if they were walls. Radius 2 gives a border of 5 and a field 48 +
    // 10 = 58 cells wide.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    cfg.bmin[1] = r.orig[1];
    cfg.bmax[1] = r.ymax;
    return cfg;
}

// The x/z bounds of triangle t: lo and hi hold (x, z).
void TriangleBoundsXZ(const NavMeshBuildInput& input, size_t t, float lo[2], float hi[2]) {
    // Inverted start values, so the first vertex replaces both ends.
    lo[0] = lo[1] = 1e30f;
    hi[0] = hi[1] = -1e30f;
    for (int k = 0; k < 3; ++k) {
        const float* v = &input.vertices[static_cast<size_t>(input.indices[t * 3 + static_cast<size_t>(k)]) * 3];
        lo[0] = std::min(lo[0], v[0]);
        hi[0] = std::max(hi[0], v[0]);
        lo[1] = std::min(lo[1], v[2]);
        hi[1] = std::max(hi[1], v[2]);
    }
}

// Triangles whose bounds overlap tile (tx, tz) with its border.
std::vector<int> TrianglesOfTile(const NavMeshBuildInput& input, const BakeResult& r, const rcConfig& cfg, int tx, int tz) {
    const float tcs = static_cast<float>(cfg.tileSize) * r.cs;
    const float border = static_cast<float>(cfg.borderSize) * r.cs;
    const float x0 = r.orig[0] + static_cast<float>(tx) * tcs - border, x1 = x0 + tcs + 2 * border;
    const float z0 = r.orig[2] + static_cast<float>(tz) * tcs - border, z1 = z0 + tcs + 2 * border;
    std::vector<int> tris;
    for (size_t t = 0; t < input.triangleCount(); ++t) {
        float lo[2], hi[2];
        TriangleBoundsXZ(input, t, lo, hi);
        if (hi[0] < x0 || lo[0] > x1 || hi[1] < z0 || lo[1] > z1) continue;
        tris.push_back(static_cast<int>(t));
    }
    return tris;
}

}  // namespace

namespace {
// Rebuilds one tile in one of two ways. With job.input set it voxelizes the tile again from
// triangles and replaces both layers and meshes; otherwise it keeps the stored layers and only
// makes their polygons anew with the current carving. On success meshes has one entry per layer,
// in the same order, and an entry is empty where a layer has no polygons.
void RebuildTile(const rcConfig& cfg, const BakeResult& params, const std::vector<LinkDef>& links,
                 PassThroughCompressor& comp, dtTileCacheAlloc& alloc, LinkMeshProcess& proc, TileRebuild& job) {
    job.meshes.clear();
    if (job.input) {
        TileJob built;
        BuildTile(job.tx, job.tz, cfg, params, *job.input, TrianglesOfTile(*job.input, params, cfg, job.tx, job.tz), links,
                  built, &job.carve);
        if (!built.error.empty()) {
            // Leaves the old job.layers in place, while job.meshes is already empty.
            job.error = built.error;
            return;
        }
        job.layers.clear();
        for (BakedTile& t : built.layers) {
            job.layers.push_back(std::move(t.layerData));
            job.meshes.push_back(std::move(t.meshData));
        }
        return;
    }
    for (size_t i = 0; i < job.layers.size(); ++i) {
        BakedTile t;
        t.tx = job.tx;
        t.ty = job.tz;
        t.layer = static_cast<int>(i);
        t.layerData = job.layers[i];
        // A failure leaves job.meshes shorter than job.layers, so job.error must be looked at
        // before the two are paired.
        if (!BuildMeshTile(params, t, alloc, comp, proc, job.error, &job.carve)) return;
        job.meshes.push_back(std::move(t.meshData));
    }
}
}  // namespace

// Spreads the jobs over threads. Each worker has its own allocator, compressor and link lists,
// because LinkMeshProcess rewrites its vectors for each layer. Errors stay in the individual jobs;
// the function itself reports nothing.
void RebuildTiles(const NavMeshBuildSettings& settings, const BakeResult& params, const std::vector<LinkDef>& links,
                  std::vector<TileRebuild>& jobs, int threads) {
    const rcConfig cfg = MakeConfig(settings, params);
    std::atomic<size_t> next{0};
    auto worker = [&] {
        PassThroughCompressor comp;
        dtTileCacheAlloc alloc;
        LinkMeshProcess proc;
        proc.links = &links;
        // fetch_add hands out each index once, so no two threads touch the same job. Fast workers
        // draw several jobs and slow tiles do not hold up the rest.
        for (size_t j = next.fetch_add(1); j < jobs.size(); j = next.fetch_add(1))
            RebuildTile(cfg, params, links, comp, alloc, proc, jobs[j]);
    };
    // The calling thread works too, so n - 1 threads are started: 4 threads asked for 2 jobs start
    // one. With 0 threads or no jobs only the caller runs.
    const int n = std::clamp(threads, 1, std::max(1, static_cast<int>(jobs.size())));
    std::vector<std::thread> pool;
    for (int i = 1; i < n; ++i) pool.emplace_back(worker);
    worker();
    for (auto& t : pool) t.join();
}

// Fills the grid part of r from the settings and the bounds of all vertices; it needs at least one
// vertex. It does not touch r.tiles. Its result also serves as the expected grid that LoadBake
// compares a file with, so the arithmetic must give the same bits for the same input.
bool PlanGrid(const NavMeshBuildSettings& s, const NavMeshBuildInput& input, BakeResult& r, std::string& error) {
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
    // With 12 wu tiles a scene 100 wu wide gets ceil(8.33) = 9 tiles, the last one reaching past
    // the geometry. max keeps one tile for a scene that is flat along an axis, such as a single
    // upright wall.
    r.tilesX = std::max(1, static_cast<int>(std::ceil((bmax[0] - bmin[0]) / tcs)));
    r.tilesZ = std::max(1, static_cast<int>(std::ceil((bmax[2] - bmin[2]) / tcs)));
    // Widened to 64 bits before multiplying, so a large grid cannot overflow int and slip under
    // the limit.
    if (static_cast<int64_t>(r.tilesX) * r.tilesZ > 16384) {
        error = "navmesh bake: the scene spans " + std::to_string(r.tilesX) + " x " + std::to_string(r.tilesZ) +
                " tiles; raise cellSize or tileSize";
        return false;
    }
    r.ymax = bmax[1] + s.agentHeight;  // headroom above the highest surface
    return true;
}

// Makes the polygons for layers that are already in r.tiles, as LoadBake leaves them, and counts
// the polygons afresh. No links are set on the processor, so the tiles come out without any.
bool BuildMeshTiles(BakeResult& r, int threads, std::string& error) {
    std::atomic<size_t> next{0};
    // One slot per tile, so threads do not share a string. The loop after the joins reads them in
    // tile order, so the same error is reported whichever thread finished first.
    std::vector<std::string> errors(r.tiles.size());
    auto worker = [&] {
        PassThroughCompressor comp;
        dtTileCacheAlloc alloc;
        LinkMeshProcess proc;
        for (size_t i = next.fetch_add(1); i < r.tiles.size(); i = next.fetch_add(1))
            BuildMeshTile(r, r.tiles[i], alloc, comp, proc, errors[i]);
    };
    const int n = std::clamp(threads, 1, std::max(1, static_cast<int>(r.tiles.size())));
    std::vector<std::thread> pool;
    for (int i = 1; i < n; ++i) pool.emplace_back(worker);
    worker();
    for (auto& t : pool) t.join();
    r.polygons = 0;
    for (size_t i = 0; i < r.tiles.size(); ++i) {
        if (!errors[i].empty()) {
            error = errors[i];
            return false;
        }
        if (!r.tiles[i].meshData.empty())
            r.polygons += reinterpret_cast<const dtMeshHeader*>(r.tiles[i].meshData.data())->polyCount;
    }
    return true;
}

// Runs the whole bake from checked settings and input. Tiles are baked in parallel into one job
// each and gathered afterwards in grid order, so r.tiles is sorted by z, then x, then layer
// whatever the thread count. LoadBake insists on that order.
bool BakeTiles(const NavMeshBuildSettings& s, const NavMeshBuildInput& input, int threads, BakeResult& r,
               std::string& error) {
    const std::vector<LinkDef> links;  // links join the mesh after the bake (NavMeshInternals::CollectLinks)
    if (input.triangleCount() == 0) {
        error = "navmesh bake: no walkable geometry (no NavMeshSource or static collider on a walkable layer)";
        return false;
    }
    if (!PlanGrid(s, input, r, error)) return false;
    const float tcs = static_cast<float>(s.tileSize) * r.cs;
    const rcConfig cfg = MakeConfig(s, r);

    // Bin triangles by the tiles (with their borders) their bounds overlap.
    const size_t tileCount = static_cast<size_t>(r.tilesX) * static_cast<size_t>(r.tilesZ);
    std::vector<std::vector<int>> bins(tileCount);
    const float border = static_cast<float>(cfg.borderSize) * r.cs;
    for (size_t t = 0; t < input.triangleCount(); ++t) {
        float lo[2], hi[2];
        TriangleBoundsXZ(input, t, lo, hi);
        // The border is added on both sides, so a tile also gets triangles that lie only in its
        // margin. With 12 wu tiles and a 1.25 wu border, a triangle from x 12.5 to 13 gives
        // floor(11.25 / 12) = 0 and floor(14.25 / 12) = 1 and goes into both tiles. The clamp
        // keeps geometry at the outer edges inside the grid.
        int x0 = std::clamp(static_cast<int>(std::floor((lo[0] - r.orig[0] - border) / tcs)), 0, r.tilesX - 1);
        int x1 = std::clamp(static_cast<int>(std::floor((hi[0] - r.orig[0] + border) / tcs)), 0, r.tilesX - 1);
        int z0 = std::clamp(static_cast<int>(std::floor((lo[1] - r.orig[2] - border) / tcs)), 0, r.tilesZ - 1);
        int z1 = std::clamp(static_cast<int>(std::floor((hi[1] - r.orig[2] + border) / tcs)), 0, r.tilesZ - 1);
        // Triangles are visited in ascending order, so each bin keeps the input order and
        // rasterizing a tile is repeatable.
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                bins[static_cast<size_t>(z) * static_cast<size_t>(r.tilesX) + static_cast<size_t>(x)].push_back(static_cast<int>(t));
    }

    std::vector<TileJob> jobs(tileCount);
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i = next.fetch_add(1); i < tileCount; i = next.fetch_add(1)) {
            // Index i runs along x first, matching the bin index z * tilesX + x above.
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
        // Returning here leaves r partly filled; a caller must not use it after false.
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
// A running 64-bit hash for telling bakes and files apart. The result depends on how the data is
// split into calls, since each call ends its own tail of single bytes; both sides must therefore
// feed it in the same pieces.
struct Hasher {
    uint64_t h = 0xcbf29ce484222325ull;
    void Bytes(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        size_t i = 0;
        // Whole 8-byte words first, then the rest byte by byte: 12 bytes are one word and four
        // single bytes. memcpy reads the word without needing aligned data.
        for (; i + 8 <= n; i += 8) {
            uint64_t w;
            std::memcpy(&w, p + i, 8);
            h = (h ^ w) * 0x100000001b3ull;
            // A multiplication carries changes only towards higher bits; the shift brings them
            // back down so that low bits depend on high ones too.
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

// Hashes what decides the baked layers and polygons. Agent count, search extents and thread count
// are left out because this bake does not read them, so changing them keeps a cache valid. The
// layer mask acts through the triangles gathered, which are hashed.
uint64_t HashBake(const NavMeshBuildSettings& s, const NavMeshBuildInput& input) {
    Hasher h;
    const char tag[] = "foamrun-navmesh-3";
    h.Bytes(tag, sizeof(tag));
    float cs, ch;
    EffectiveCells(s, cs, ch);
    // The derived cs and ch go in, not the raw settings: with radius 0.5, a cellSize of 0 and one
    // of 0.25 give the same mesh and the same hash.
    for (float f : {s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope, cs, ch, s.edgeMaxError, s.minRegionArea})
        h.Value(f);
    h.Value(s.tileSize);
    h.Value(s.maxObstacles);
    // The length marks where vertices end and indices begin, so the same bytes divided differently
    // do not hash alike.
    h.Value(input.vertices.size());
    h.Bytes(input.vertices.data(), input.vertices.size() * sizeof(float));
    h.Bytes(input.indices.data(), input.indices.size() * sizeof(int32_t));
    h.Bytes(input.walkable.data(), input.walkable.size());
    return h.Final();
}

// The cache file, every field little-endian and fixed-width, nothing copied from a struct:
//   u32 magic "FANV", u32 version, u64 content hash,
//   f32 orig x y z, cs, ch, walkableHeight, walkableRadius, walkableClimb, maxError, ymax,
//   i32 tileSize, tilesX, tilesZ, maxObstacles, u32 layer count, then per layer:
//     i32 tx, tz, layer; f32 bmin x y z, bmax x y z; u16 hmin, hmax; u8 width, height, minx, maxx, miny, maxy;
//     u8 heights[width * height], areas[width * height], connections[width * height],
//   u64 checksum of everything before it, keyed to this build's format and to the content hash.
// Only the layers are stored: the polygons are built from them again when the file is read, so nothing
// from the file reaches Detour's tile loading unchecked.
namespace {

// Collects the file in memory. Values are split by shifting, not copied, so the bytes do not
// depend on the machine: 0x01020304 is written as 04 03 02 01.
struct Writer {
    std::vector<uint8_t> out;
    void U8(uint8_t v) { out.push_back(v); }
    void U16(uint16_t v) {
        for (int i = 0; i < 2; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void U64(uint64_t v) {
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
    void Bytes(const uint8_t* p, size_t n) { out.insert(out.end(), p, p + n); }
};

// Detour builds contours from a layer's connections trusting that they are what Recast makes: a link
// to a walkable neighbour inside the layer that links back, never a link and a portal the same way, no
// links from an empty cell. Anything else can leave a region with an empty contour, which Detour then
// divides by. Directions as Recast counts them: 0 = -x, 1 = +z, 2 = +x, 3 = -z.
bool LayerLinksAreConsistent(int width, int height, const uint8_t* areas, const uint8_t* cons) {
    constexpr int dx[4] = {-1, 0, 1, 0}, dz[4] = {0, 1, 0, -1};
    for (int z = 0; z < height; ++z)
        for (int x = 0; x < width; ++x) {
            const int i = x + z * width;
            // The low four bits are links and the high four portals, one bit per direction. A
            // value of 0x12 is a link towards +z (bit 1) and a portal towards -x (bit 0).
            const uint8_t links = cons[i] & 0x0f, portals = cons[i] >> 4;
            if (areas[i] == DT_TILECACHE_NULL_AREA) {
                if (cons[i] != 0) return false;
                continue;
            }
            if (links & portals) return false;
            for (int d = 0; d < 4; ++d) {
                if (!(links & (1 << d))) continue;
                const int nx = x + dx[d], nz = z + dz[d];
                if (nx < 0 || nz < 0 || nx >= width || nz >= height) return false;
                const int n = nx + nz * width;
                // (d + 2) & 3 is the opposite direction: a link towards -x (0) needs the
                // neighbour's +x bit (2).
                if (areas[n] == DT_TILECACHE_NULL_AREA || !(cons[n] & (1 << ((d + 2) & 3)))) return false;
            }
        }
    return true;
}

// Reads little-endian values between at and end. The first read that does not fit clears ok for
// good, and each later read returns 0, so a caller can read a run of fields and check ok once
// afterwards. It holds a reference, so the vector must outlive it.
struct Reader {
    const std::vector<uint8_t>& in;
    size_t at = 0;
    size_t end = 0;
    bool ok = true;
    bool Need(size_t n) {
        // Compares with the bytes left instead of adding n to at, because a large n could wrap
        // round. at never passes end, so the subtraction cannot wrap either.
        if (!ok || end - at < n) ok = false;
        return ok;
    }
    uint64_t Le(int bytes) {
        if (!Need(static_cast<size_t>(bytes))) return 0;
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(in[at + static_cast<size_t>(i)]) << (8 * i);
        at += static_cast<size_t>(bytes);
        return v;
    }
    uint8_t U8() { return static_cast<uint8_t>(Le(1)); }
    uint16_t U16() { return static_cast<uint16_t>(Le(2)); }
    uint32_t U32() { return static_cast<uint32_t>(Le(4)); }
    uint64_t U64() { return Le(8); }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32() { return std::bit_cast<float>(U32()); }
};

constexpr size_t kLayerFixedBytes = 3 * 4 + 6 * 4 + 2 * 2 + 6;  // a layer record before its grids

// What the checksum is keyed to: this file format, the Detour data versions this build produces and
// the build's compiler. A file written by another build is rebaked rather than trusted.
const char kBuildKey[] = "foamrun-navcache/2/detour-" FOAM_NAV_STR(DT_NAVMESH_VERSION) "/tilecache-" FOAM_NAV_STR(
    DT_TILECACHE_VERSION) "/" __VERSION__;

// Stores the reason and returns false, so a refusal fits in one return statement.
bool Refuse(std::string& error, const char* why) {
    error = why;
    return false;
}
}  // namespace

// Covers the build key and the content hash before the data. SaveBake and LoadBake must pass the
// same hash, so a file made for other content fails already at the checksum.
uint64_t CacheChecksum(const uint8_t* data, size_t size, uint64_t contentHash) {
    Hasher h;
    h.Bytes(kBuildKey, sizeof(kBuildKey));
    h.Value(contentHash);
    h.Bytes(data, size);
    return h.Final();
}

// Writes the layers of r in the order LoadBake reads them; any change to the order or width of a
// field has to be made in both. Polygon data is not written.
bool SaveBake(const std::string& file, uint64_t hash, const BakeResult& r, std::string& error) {
    Writer w;
    w.U32(kCacheMagic);
    w.U32(kCacheVersion);
    w.U64(hash);
    for (float f : {r.orig[0], r.orig[1], r.orig[2], r.cs, r.ch, r.walkableHeight, r.walkableRadius, r.walkableClimb,
                    r.maxError, r.ymax})
        w.F32(f);
    for (int i : {r.tileSize, r.tilesX, r.tilesZ, r.maxObstacles}) w.I32(i);
    w.U32(static_cast<uint32_t>(r.tiles.size()));
    PassThroughCompressor comp;
    dtTileCacheAlloc alloc;
    for (const BakedTile& t : r.tiles) {
        // The layer is unpacked because the file holds plain fields and grids, not Detour's own
        // buffer with its struct header.
        dtTileCacheLayer* layer = nullptr;
        std::vector<uint8_t> bytes = t.layerData;  // Detour's reader takes a mutable buffer
        if (dtStatusFailed(dtDecompressTileCacheLayer(&alloc, &comp, bytes.data(), static_cast<int>(bytes.size()), &layer)))
            return Refuse(error, "navmesh cache: a layer could not be read back");
        const dtTileCacheLayerHeader& h = *layer->header;
        w.I32(t.tx);
        w.I32(t.ty);
        w.I32(t.layer);
        for (int k = 0; k < 3; ++k) w.F32(h.bmin[k]);
        for (int k = 0; k < 3; ++k) w.F32(h.bmax[k]);
        w.U16(h.hmin);
        w.U16(h.hmax);
        for (uint8_t v : {h.width, h.height, h.minx, h.maxx, h.miny, h.maxy}) w.U8(v);
        const size_t cells = static_cast<size_t>(h.width) * h.height;
        w.Bytes(layer->heights, cells);
        w.Bytes(layer->areas, cells);
        w.Bytes(layer->cons, cells);
        dtFreeTileCacheLayer(&alloc, layer);
    }
    w.U64(CacheChecksum(w.out.data(), w.out.size(), hash));
    // Written beside the target and renamed over it at the end, so a failed write leaves the
    // previous cache as it was.
    std::string tmp = file + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) {
            error = "cannot write " + tmp;
            return false;
        }
        f.write(reinterpret_cast<const char*>(w.out.data()), static_cast<std::streamsize>(w.out.size()));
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

// Reads a cache into r, giving the reason in error when it refuses the file. r may be half filled
// after a refusal. r and expected must be different objects, since r is reset before the two are
// compared. The tiles come back with layers only; BuildMeshTiles has to run next to make polygons.
bool LoadBake(const std::string& file, uint64_t hash, const BakeResult& expected, BakeResult& r, std::string& error) {
    std::ifstream f(file, std::ios::binary);
    if (!f) return Refuse(error, "absent");
    std::vector<uint8_t> in((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // 16 bytes of magic, version and hash plus 8 of checksum are the least a file can have; this
    // also keeps the size - 8 below from wrapping.
    if (in.size() < 16 + 8) return Refuse(error, "truncated");
    Reader tail{in, in.size() - 8, in.size()};
    if (tail.U64() != CacheChecksum(in.data(), in.size() - 8, hash)) return Refuse(error, "damaged or from another build (checksum)");
    // Ends before the checksum, so no field can be read from it.
    Reader rd{in, 0, in.size() - 8};
    if (rd.U32() != kCacheMagic || rd.U32() != kCacheVersion) return Refuse(error, "not a navmesh cache of this version");
    if (rd.U64() != hash) return Refuse(error, "made from other content");
    // The grid follows from the settings and the scene: the file must agree with it to the bit.
    r = BakeResult{};
    for (float* p : {&r.orig[0], &r.orig[1], &r.orig[2], &r.cs, &r.ch, &r.walkableHeight, &r.walkableRadius, &r.walkableClimb,
                     &r.maxError, &r.ymax})
        *p = rd.F32();
    r.tileSize = rd.I32();
    r.tilesX = rd.I32();
    r.tilesZ = rd.I32();
    r.maxObstacles = rd.I32();
    if (!rd.ok) return Refuse(error, "truncated");
    // Compares bit patterns, so 0 and -0 differ and no rounding tolerance creeps in.
    auto same = [](float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); };
    for (int k = 0; k < 3; ++k)
        if (!same(r.orig[k], expected.orig[k])) return Refuse(error, "grid origin does not match the scene");
    if (!same(r.cs, expected.cs) || !same(r.ch, expected.ch) || !same(r.walkableHeight, expected.walkableHeight) ||
        !same(r.walkableRadius, expected.walkableRadius) || !same(r.walkableClimb, expected.walkableClimb) ||
        !same(r.maxError, expected.maxError) || !same(r.ymax, expected.ymax) || r.tileSize != expected.tileSize ||
        r.tilesX != expected.tilesX || r.tilesZ != expected.tilesZ || r.maxObstacles != expected.maxObstacles)
        return Refuse(error, "cell or tile parameters do not match the settings");
    const uint32_t count = rd.U32();
    // 46 fixed bytes and one byte in each of three grids make 49. With 490 bytes left, at most 10
    // layers are believable, so a false count cannot make reserve ask for huge memory.
    const size_t minRecord = kLayerFixedBytes + 3;  // a 1 x 1 layer
    if (!rd.ok || count > static_cast<uint64_t>(r.tilesX) * static_cast<uint64_t>(r.tilesZ) * 255u ||
        count > (rd.end - rd.at) / minRecord)
        return Refuse(error, "bad layer count");
    const float tcs = static_cast<float>(r.tileSize) * r.cs;
    PassThroughCompressor comp;
    r.tiles.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        BakedTile t;
        t.tx = rd.I32();
        t.ty = rd.I32();
        t.layer = rd.I32();
        dtTileCacheLayerHeader h;
        std::memset(&h, 0, sizeof(h));
        h.magic = DT_TILECACHE_MAGIC;
        h.version = DT_TILECACHE_VERSION;
        h.tx = t.tx;
        h.ty = t.ty;
        h.tlayer = t.layer;
        for (int k = 0; k < 3; ++k) h.bmin[k] = rd.F32();
        for (int k = 0; k < 3; ++k) h.bmax[k] = rd.F32();
        h.hmin = rd.U16();
        h.hmax = rd.U16();
        h.width = rd.U8();
        h.height = rd.U8();
        h.minx = rd.U8();
        h.maxx = rd.U8();
        h.miny = rd.U8();
        h.maxy = rd.U8();
        if (!rd.ok) return Refuse(error, "truncated layer");
        if (t.tx < 0 || t.tx >= r.tilesX || t.ty < 0 || t.ty >= r.tilesZ || t.layer < 0 || t.layer > 254)
            return Refuse(error, "a layer lies outside the grid");
        if (!r.tiles.empty()) {  // strictly in bake order: tz, tx, layer
            const BakedTile& p = r.tiles.back();
            // Being strictly increasing also rules out the same tile and layer appearing twice.
            if (std::tie(t.ty, t.tx, t.layer) <= std::tie(p.ty, p.tx, p.layer)) return Refuse(error, "layers out of order");
        }
        // Each layer must cover a full tile, and its used cell range must lie inside that.
        if (h.width != r.tileSize || h.height != r.tileSize || h.minx > h.maxx || h.maxx >= h.width || h.miny > h.maxy ||
            h.maxy >= h.height || h.hmin > h.hmax)
            return Refuse(error, "bad layer size");
        const float x0 = r.orig[0] + static_cast<float>(t.tx) * tcs, z0 = r.orig[2] + static_cast<float>(t.ty) * tcs;
        // Half a cell leaves room for rounding, as the bake got these bounds by adding and
        // removing the border. With cs 0.25, 12 wu tiles and origin 0, tile 1 must start between
        // 11.875 and 12.125.
        const float slack = r.cs * 0.5f;
        // Phrased as what must hold, so a NaN bound makes a comparison false and is refused.
        bool boundsOk = std::fabs(h.bmin[0] - x0) <= slack && std::fabs(h.bmin[2] - z0) <= slack &&
                        std::fabs(h.bmax[0] - (x0 + tcs)) <= slack && std::fabs(h.bmax[2] - (z0 + tcs)) <= slack &&
                        h.bmin[1] >= r.orig[1] - r.ch && h.bmax[1] <= r.ymax + r.ch && h.bmin[1] <= h.bmax[1];
        if (!boundsOk) return Refuse(error, "bad layer bounds");
        const size_t cells = static_cast<size_t>(h.width) * h.height;
        // One check covers heights, areas and connections, which are then read through a plain
        // pointer: 48 x 48 cells need 6912 bytes.
        if (!rd.Need(cells * 3)) return Refuse(error, "truncated layer");
        const uint8_t* grid = in.data() + rd.at;
        rd.at += cells * 3;
        if (!LayerLinksAreConsistent(h.width, h.height, grid + cells, grid + 2 * cells))
            return Refuse(error, "bad layer connections");
        unsigned char* data = nullptr;
        int size = 0;
        // Packs the layer as the bake does, so BuildMeshTile can treat loaded and fresh layers
        // alike.
        if (dtStatusFailed(dtBuildTileCacheLayer(&comp, &h, grid, grid + cells, grid + 2 * cells, &data, &size)))
            return Refuse(error, "bad layer data");
        t.layerData.assign(data, data + size);
        dtFree(data);
        r.tiles.push_back(std::move(t));
    }
    // The records must end exactly where the checksum starts; left-over bytes mean the count and
    // the content disagree.
    if (rd.at != rd.end) return Refuse(error, "bytes after the last layer");
    return true;
}

}  // namespace engine
