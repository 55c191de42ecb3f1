/*
 * Checks bake settings and gathers the world-space triangles a bake reads. The triangles live in
 * three flat arrays that grow together: floats in threes per vertex, indices in threes per
 * triangle, and one walkable byte per triangle. Each adder notes how many vertices are already
 * there, appends its own, and shifts its indices by that count, so shapes can be added in any
 * order. The adders accept their input as given; Validate is the step that finds bad indices and
 * numbers, so it belongs after the last of them.
 */
#include "engine/nav/NavMeshBuildInput.h"

#include <cmath>

namespace engine {

// Stops at the first bad field and leaves error untouched when all pass. The float tests are
// written as !(x > 0) rather than x <= 0 because every comparison with NaN is false, so NaN is
// refused too.
bool NavMeshBuildSettings::Validate(std::string& error) const {
    auto bad = [&](const char* field, const char* rule) {
        error = std::string("nav settings: ") + field + " " + rule;
        return false;
    };
    if (!(agentRadius > 0) || !std::isfinite(agentRadius)) return bad("agentRadius", "must be above 0");
    if (!(agentHeight > 0) || !std::isfinite(agentHeight)) return bad("agentHeight", "must be above 0");
    if (!(agentMaxClimb >= 0) || !std::isfinite(agentMaxClimb)) return bad("agentMaxClimb", "must not be negative");
    if (!(agentMaxSlope >= 0 && agentMaxSlope <= 89)) return bad("agentMaxSlope", "must lie in 0..89 degrees");
    // 0 passes because it asks for a derived size; 0.005 is refused, 0.01 is accepted.
    if (!(cellSize >= 0) || !std::isfinite(cellSize) || (cellSize > 0 && cellSize < 0.01f))
        return bad("cellSize", "must be 0 (derived) or at least 0.01");
    if (!(cellHeight >= 0) || !std::isfinite(cellHeight) || (cellHeight > 0 && cellHeight < 0.01f))
        return bad("cellHeight", "must be 0 (derived) or at least 0.01");
    if (tileSize < 16 || tileSize > 252) return bad("tileSize", "must lie in 16..252 cells");
    if (!(edgeMaxError > 0) || !std::isfinite(edgeMaxError)) return bad("edgeMaxError", "must be above 0");
    if (!(minRegionArea >= 0) || !std::isfinite(minRegionArea)) return bad("minRegionArea", "must not be negative");
    if (maxObstacles < 1 || maxObstacles > 65535) return bad("maxObstacles", "must lie in 1..65535");
    if (maxAgents < 1) return bad("maxAgents", "must be at least 1");
    if (!(queryExtents.x > 0 && queryExtents.y > 0 && queryExtents.z > 0)) return bad("queryExtents", "must be above 0");
    if (threads < 0) return bad("threads", "must not be negative");
    return true;
}

void NavMeshBuildInput::Clear() {
    vertices.clear();
    indices.clear();
    walkable.clear();
}

void NavMeshBuildInput::AddTriangle(Vector3 a, Vector3 b, Vector3 c, bool isWalkable) {
    // With 24 floats stored there are 8 vertices, so the new triangle gets indices 8, 9 and 10.
    int32_t base = static_cast<int32_t>(vertices.size() / 3);
    for (Vector3 v : {a, b, c}) {
        vertices.push_back(v.x);
        vertices.push_back(v.y);
        vertices.push_back(v.z);
    }
    indices.push_back(base);
    indices.push_back(base + 1);
    indices.push_back(base + 2);
    walkable.push_back(isWalkable ? 1 : 0);
}

void NavMeshBuildInput::AddBox(const Matrix4x4& m, Vector3 c, Vector3 h, bool isWalkable) {
    Vector3 corner[8];
    for (int i = 0; i < 8; ++i) {
        // Bit 0 of i picks the x side, bit 1 the y side, bit 2 the z side: corner 5 (binary 101)
        // is +x, -y, +z. kFaces below relies on this numbering.
        Vector3 local{c.x + ((i & 1) ? h.x : -h.x), c.y + ((i & 2) ? h.y : -h.y), c.z + ((i & 4) ? h.z : -h.z)};
        corner[i] = m.MultiplyPoint3x4(local);
    }
    Vector3 mid = m.MultiplyPoint3x4(c);
    int32_t base = static_cast<int32_t>(vertices.size() / 3);
    for (Vector3 v : corner) {
        vertices.push_back(v.x);
        vertices.push_back(v.y);
        vertices.push_back(v.z);
    }
    // Quads by corner bits; each is split in two and turned to face away from the centre, which also
    // covers mirrored transforms.
    static const int kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& f : kFaces) {
        const int tris[2][3] = {{f[0], f[1], f[2]}, {f[0], f[2], f[3]}};
        for (const auto& t : tris) {
            Vector3 a = corner[t[0]], b = corner[t[1]], d = corner[t[2]];
            Vector3 n = Vector3::Cross(b - a, d - a);
            Vector3 out = (a + b + d) / 3.0f - mid;
            // On an untransformed box the top triangle 2, 3, 7 has a normal towards -y while its
            // middle lies above the centre, so the product is negative and it is stored as 2, 7,
            // 3.
            bool flip = Vector3::Dot(n, out) < 0;
            indices.push_back(base + t[0]);
            indices.push_back(base + (flip ? t[2] : t[1]));
            indices.push_back(base + (flip ? t[1] : t[2]));
            walkable.push_back(isWalkable ? 1 : 0);
        }
    }
}

void NavMeshBuildInput::AddMesh(const Matrix4x4& m, const std::vector<Vector3>& verts, const std::vector<int32_t>& tris,
                                bool isWalkable) {
    Vector3 x = m.GetColumn3(0), y = m.GetColumn3(1), z = m.GetColumn3(2);
    // A negative triple product means the transform flips handedness, as a scale of (-1, 1, 1)
    // does. Swapping two indices then keeps the normals pointing out of the solid.
    bool mirrored = Vector3::Dot(Vector3::Cross(x, y), z) < 0;
    int32_t base = static_cast<int32_t>(vertices.size() / 3);
    for (Vector3 v : verts) {
        Vector3 w = m.MultiplyPoint3x4(v);
        vertices.push_back(w.x);
        vertices.push_back(w.y);
        vertices.push_back(w.z);
    }
    // One or two indices left over at the end are ignored: 7 indices give 2 triangles.
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        indices.push_back(base + tris[i]);
        indices.push_back(base + (mirrored ? tris[i + 2] : tris[i + 1]));
        indices.push_back(base + (mirrored ? tris[i + 1] : tris[i + 2]));
        walkable.push_back(isWalkable ? 1 : 0);
    }
}

// The array sizes are checked first, since the later loops and the triangle numbers in their
// messages depend on them. Input with no triangles passes here; BakeTiles refuses it.
bool NavMeshBuildInput::Validate(std::string& error) const {
    if (vertices.size() % 3 != 0) {
        error = "nav input: the vertex array is not a list of x, y, z triples";
        return false;
    }
    if (indices.size() % 3 != 0) {
        error = "nav input: the index array is not a list of triangles";
        return false;
    }
    if (walkable.size() != indices.size() / 3) {
        error = "nav input: one walkable flag per triangle is needed";
        return false;
    }
    int32_t n = static_cast<int32_t>(vertices.size() / 3);
    for (size_t i = 0; i < indices.size(); ++i)
        if (indices[i] < 0 || indices[i] >= n) {
            error = "nav input: triangle " + std::to_string(i / 3) + " uses vertex " + std::to_string(indices[i]) +
                    " of " + std::to_string(n);
            return false;
        }
    for (size_t i = 0; i < vertices.size(); ++i)
        if (!std::isfinite(vertices[i]) || std::fabs(vertices[i]) > 1e6f) {
            error = "nav input: vertex " + std::to_string(i / 3) + " is not a finite position";
            return false;
        }
    return true;
}

}  // namespace engine
