/*
 * Generates the primitive meshes. Round shapes describe an outline and a vertical profile, and
 * Builder::Loft sweeps one along the other; flat shapes add their vertices directly. Either way
 * the data collects in a Builder, whose Finish fixes the winding and moves the arrays into a new
 * Mesh. Primitive builds each default shape once and then shares it read-only.
 */
#include "engine/render/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

namespace {

// A closed outline in the XZ plane with outward unit normals, lofted through a profile of (offset, y)
// pairs: offset moves a point along its outline normal (negative = inwards), so a circle outline with
// offsets r·cos θ − r makes a sphere and a rounded rectangle with a quarter-circle bevel makes a key.
struct OutlinePoint {
    Vector2 p;  // x, z
    Vector2 n;
};
struct ProfilePoint {
    float offset;
    float y;
    bool hardEdge;      // start a new band here: vertices are not shared with the segment below
    bool pole = false;  // the outline shrinks to a point here: its normal is straight up or down
};

// Points run from +X towards +Z. The first point is not repeated at the end, because Loft closes
// the outline itself: 4 segments give 0, 90, 180 and 270 degrees.
std::vector<OutlinePoint> CircleOutline(float radius, int segments) {
    std::vector<OutlinePoint> out;
    for (int i = 0; i < segments; ++i) {
        float a = 2 * Mathf::PI * static_cast<float>(i) / static_cast<float>(segments);
        Vector2 n{std::cos(a), std::sin(a)};
        out.push_back({n * radius, n});
    }
    return out;
}

// Each corner contributes a quarter arc of cornerSegments + 1 points, so 4 segments make 20 points
// in total. The straight sides need no points of their own: the last point of one corner and the
// first of the next have the same normal, so the side between them shades flat. cornerSegments
// must be at least 1, as it is a divisor.
std::vector<OutlinePoint> RoundedRectOutline(float halfX, float halfZ, float radius, int cornerSegments) {
    std::vector<OutlinePoint> out;
    const Vector2 centers[4] = {{halfX - radius, halfZ - radius},
                                {-(halfX - radius), halfZ - radius},
                                {-(halfX - radius), -(halfZ - radius)},
                                {halfX - radius, -(halfZ - radius)}};
    for (int c = 0; c < 4; ++c) {
        for (int s = 0; s <= cornerSegments; ++s) {
            float a = (static_cast<float>(c) + static_cast<float>(s) / static_cast<float>(cornerSegments)) * Mathf::PI * 0.5f;
            Vector2 n{std::cos(a), std::sin(a)};
            out.push_back({centers[c] + n * radius, n});
        }
    }
    return out;
}

void AddTriangle(std::vector<int32_t>& tris, int32_t a, int32_t b, int32_t c) {
    tris.push_back(a);
    tris.push_back(b);
    tris.push_back(c);
}

// Makes every triangle face the side its vertex normals point to (clockwise front faces), so the
// builders below need not track winding by hand.
void OrientTriangles(const std::vector<Vector3>& v, const std::vector<Vector3>& n, std::vector<int32_t>& tris) {
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        auto a = static_cast<size_t>(tris[i]), b = static_cast<size_t>(tris[i + 1]), c = static_cast<size_t>(tris[i + 2]);
        Vector3 face = Vector3::Cross(v[b] - v[a], v[c] - v[a]);
        // Swapping two corners reverses the winding. A triangle without area gives a dot product
        // of 0 and is left alone.
        if (Vector3::Dot(face, n[a] + n[b] + n[c]) < 0) std::swap(tris[i + 1], tris[i + 2]);
    }
}

// Collects one mesh. Finish moves the arrays out, so a builder serves for a single mesh.
struct Builder {
    std::vector<Vector3> v;
    std::vector<Vector3> n;
    std::vector<Vector2> uv;
    std::vector<int32_t> tris;

    // The only place that appends vertices, which keeps positions, normals and uvs equally long,
    // as the Mesh setters demand. Returns the new vertex's index for use in triangles.
    int32_t Add(Vector3 p, Vector3 nrm, Vector2 t) {
        v.push_back(p);
        n.push_back(Vector3::Normalize(nrm));
        uv.push_back(t);
        return static_cast<int32_t>(v.size() - 1);
    }

    std::shared_ptr<Mesh> Finish(const char* name) {
        // Winding is corrected while the positions and normals are still here, since the next
        // lines move them away. Vertices go in first because the mesh checks the other arrays
        // against their count; SetTriangles comes last and also computes the bounds.
        OrientTriangles(v, n, tris);
        auto mesh = std::make_shared<Mesh>(name);
        mesh->SetVertices(std::move(v));
        mesh->SetNormals(std::move(n));
        mesh->SetUVs(std::move(uv));
        mesh->SetTriangles(std::move(tris));
        return mesh;
    }

    // Places a ring of vertices at the profile points and joins neighbouring rings with quads. The
    // profile has to run from bottom to top around the outside, because the segment normals are
    // derived from that direction.
    void Loft(const std::vector<OutlinePoint>& outline, const std::vector<ProfilePoint>& profile, bool capBottom,
              bool capTop) {
        const size_t count = outline.size();
        // Outline parameter for u (seam duplicated so the texture wraps once).
        std::vector<float> u(count + 1, 0);
        for (size_t i = 1; i <= count; ++i)
            u[i] = u[i - 1] + Vector2::Distance(outline[i - 1].p, outline[i % count].p);
        // The divisor is read again on each pass, yet stays the full perimeter, because u[count]
        // is the last element to be divided. The minimum avoids dividing by zero for an outline
        // without length.
        for (auto& x : u) x /= std::max(u[count], 1e-6f);

        // 2D normals (outline-normal part, up part) of each profile segment.
        std::vector<Vector2> segNormal;
        for (size_t k = 0; k + 1 < profile.size(); ++k) {
            Vector2 t{profile[k + 1].offset - profile[k].offset, profile[k + 1].y - profile[k].y};
            // Turns the segment's direction a quarter turn to face outwards. A wall going straight
            // up, (0, 1), gives (1, 0), which is outwards; a top running inwards, (-1, 0), gives
            // (0, 1), which is up.
            segNormal.push_back(Vector2{t.y, -t.x}.normalized());
        }
        float totalLen = 0;
        // The v coordinate follows the length along the profile, from 0 at the bottom to 1 at the
        // top, so unevenly spaced points do not stretch the texture.
        std::vector<float> vParam(profile.size(), 0);
        for (size_t k = 1; k < profile.size(); ++k) {
            totalLen += Vector2::Distance({profile[k].offset, profile[k].y}, {profile[k - 1].offset, profile[k - 1].y});
            vParam[k] = totalLen;
        }
        for (auto& x : vParam) x /= std::max(totalLen, 1e-6f);

        // Adds count + 1 vertices at profile point k and returns the index of the first. The extra
        // one repeats outline point 0 with u = 1. Its pn argument holds the outward and upward
        // parts of the normal, and the outward part is spread over x and z by the outline normal.
        auto ring = [&](size_t k, Vector2 pn) {
            if (profile[k].pole) pn = {0, pn.y >= 0 ? 1.0f : -1.0f};
            int32_t first = static_cast<int32_t>(v.size());
            for (size_t i = 0; i <= count; ++i) {
                const OutlinePoint& o = outline[i % count];
                Vector2 xz = o.p + o.n * profile[k].offset;
                Vector3 nrm{o.n.x * pn.x, pn.y, o.n.y * pn.x};
                Add({xz.x, profile[k].y, xz.y}, nrm, {u[i], vParam[k]});
            }
            return first;
        };
        int32_t prevRing = -1;
        for (size_t k = 0; k + 1 < profile.size(); ++k) {
            // Bottom ring of segment k: shared with the segment below unless this point is a hard edge.
            Vector2 below = segNormal[k];
            if (k > 0 && !profile[k].hardEdge) below = (segNormal[k - 1] + segNormal[k]).normalized();
            // Reusing the previous ring gives smooth shading across the point, while a new ring
            // keeps the two sides' normals apart. A profile of three points therefore makes 3
            // rings when the middle one is smooth and 4 when it is hard.
            int32_t bottom = (prevRing >= 0 && !profile[k].hardEdge) ? prevRing : ring(k, below);
            Vector2 above = segNormal[k];
            // The ring may serve the next segment too, so it takes the average of both normals
            // unless the next point is a hard edge or the end of the profile.
            if (k + 2 < profile.size() && !profile[k + 1].hardEdge) above = (segNormal[k] + segNormal[k + 1]).normalized();
            int32_t top = ring(k + 1, above);
            // The index i + 1 needs no wrap because the rings hold the repeated seam vertex. At a
            // pole one triangle of each quad has no area.
            for (size_t i = 0; i < count; ++i) {
                auto i0 = static_cast<int32_t>(i), i1 = static_cast<int32_t>(i + 1);
                AddTriangle(tris, bottom + i0, top + i0, top + i1);
                AddTriangle(tris, bottom + i0, top + i1, bottom + i1);
            }
            prevRing = top;
        }
        // Closes an end with a fan around the outline's centre. It adds its own vertices with a
        // straight up or down normal, so the rim stays sharp against the side wall.
        auto cap = [&](const ProfilePoint& pp, float ny) {
            Vector2 centre{0, 0};
            for (const auto& o : outline) centre += o.p;
            centre = centre / static_cast<float>(count);
            // Scales the uvs so that the outline point farthest from the centre lands 0.5 away
            // from the texture's middle, keeping the cap's proportions.
            float extent = 1e-6f;
            for (const auto& o : outline) extent = std::max(extent, Vector2::Distance(o.p, centre));
            int32_t c = Add({centre.x, pp.y, centre.y}, {0, ny, 0}, {0.5f, 0.5f});
            int32_t first = static_cast<int32_t>(v.size());
            for (size_t i = 0; i < count; ++i) {
                Vector2 xz = outline[i].p + outline[i].n * pp.offset;
                Add({xz.x, pp.y, xz.y}, {0, ny, 0},
                    {0.5f + (xz.x - centre.x) / (2 * extent), 0.5f + (xz.y - centre.y) / (2 * extent)});
            }
            for (size_t i = 0; i < count; ++i)
                AddTriangle(tris, c, first + static_cast<int32_t>(i), first + static_cast<int32_t>((i + 1) % count));
        };
        if (capBottom) cap(profile.front(), -1);
        if (capTop) cap(profile.back(), 1);
    }
};

int AtLeast(int v, int lo) { return v < lo ? lo : v; }

}  // namespace

std::shared_ptr<Mesh> MeshBuilder::Box(Vector3 size) {
    Builder b;
    Vector3 h = size * 0.5f;
    // Each face: normal, and two axes spanning it.
    const Vector3 faces[6][3] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    };
    // Faces do not share corners, since each needs its own normal and uvs: 24 vertices and 12
    // triangles in all.
    for (const auto& f : faces) {
        int32_t first = static_cast<int32_t>(b.v.size());
        for (int j = 0; j < 4; ++j) {
            // j walks around the face: (-1, -1), (1, -1), (1, 1), (-1, 1). With size (2, 4, 6),
            // the first corner of the first face is (-1, -1, -1) scaled by (1, 2, 3), giving (-1,
            // -2, -3) with uv (0, 0).
            float su = (j == 1 || j == 2) ? 1.0f : -1.0f;
            float sv = (j >= 2) ? 1.0f : -1.0f;
            Vector3 p = f[0] + f[1] * su + f[2] * sv;
            b.Add(Vector3::Scale(p, h), f[0], {su * 0.5f + 0.5f, sv * 0.5f + 0.5f});
        }
        AddTriangle(b.tris, first, first + 1, first + 2);
        AddTriangle(b.tris, first, first + 2, first + 3);
    }
    return b.Finish("Box");
}

std::shared_ptr<Mesh> MeshBuilder::Sphere(float radius, int segments, int rings) {
    segments = AtLeast(segments, 3);
    rings = AtLeast(rings, 2);
    std::vector<ProfilePoint> profile;
    for (int k = 0; k <= rings; ++k) {
        float t = -90.0f + 180.0f * static_cast<float>(k) / static_cast<float>(rings);
        float a = t * Mathf::Deg2Rad;
        // The outline already lies at the full radius, so the offset is the difference to the
        // wanted distance from the axis. With radius 0.5 it is 0 at the equator and -0.5 at the
        // poles, where the ring closes to a point. The defaults give 17 rings of 25 vertices.
        profile.push_back({radius * std::cos(a) - radius, radius * std::sin(a), false, k == 0 || k == rings});
    }
    Builder b;
    b.Loft(CircleOutline(radius, segments), profile, false, false);
    return b.Finish("Sphere");
}

std::shared_ptr<Mesh> MeshBuilder::Capsule(float radius, float height, int segments, int capRings) {
    segments = AtLeast(segments, 3);
    capRings = AtLeast(capRings, 1);
    // A height below two radii would make the half spheres overlap, so it is raised: radius 0.5
    // and height 0.5 give height 1.
    height = std::max(height, 2 * radius);
    const float half = height * 0.5f - radius;
    std::vector<ProfilePoint> profile;
    for (int k = 0; k <= capRings; ++k) {
        float a = (-90.0f + 90.0f * static_cast<float>(k) / static_cast<float>(capRings)) * Mathf::Deg2Rad;
        profile.push_back({radius * std::cos(a) - radius, -half + radius * std::sin(a), false, k == 0});
    }
    // The first loop ends at y = -half and this one starts at y = half, both at full radius, so
    // the segment between them forms the straight side. With radius 0.5 and height 2 it runs from
    // -0.5 to 0.5, and the poles lie at -1 and 1.
    for (int k = 0; k <= capRings; ++k) {
        float a = (90.0f * static_cast<float>(k) / static_cast<float>(capRings)) * Mathf::Deg2Rad;
        profile.push_back({radius * std::cos(a) - radius, half + radius * std::sin(a), false, k == capRings});
    }
    Builder b;
    b.Loft(CircleOutline(radius, segments), profile, false, false);
    return b.Finish("Capsule");
}

std::shared_ptr<Mesh> MeshBuilder::Cylinder(float radius, float height, int segments) {
    Builder b;
    // Two profile points make one straight wall; the caps bring their own vertices, which gives
    // the sharp rims.
    b.Loft(CircleOutline(radius, AtLeast(segments, 3)), {{0, -height * 0.5f, true}, {0, height * 0.5f, true}}, true,
           true);
    return b.Finish("Cylinder");
}

std::shared_ptr<Mesh> MeshBuilder::Plane(float width, float depth, int subdivisions) {
    subdivisions = AtLeast(subdivisions, 1);
    Builder b;
    // One more vertex than quads per side. Vertices are stored row by row, so with 2 subdivisions
    // the quad at i = 1, j = 1 has a = 4 and the corners 4, 7, 8 and 5.
    const int n = subdivisions + 1;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            float u = static_cast<float>(i) / static_cast<float>(subdivisions);
            float w = static_cast<float>(j) / static_cast<float>(subdivisions);
            b.Add({(u - 0.5f) * width, 0, (w - 0.5f) * depth}, {0, 1, 0}, {u, w});
        }
    }
    for (int j = 0; j < subdivisions; ++j) {
        for (int i = 0; i < subdivisions; ++i) {
            int32_t a = j * n + i;
            AddTriangle(b.tris, a, a + n, a + n + 1);
            AddTriangle(b.tris, a, a + n + 1, a + 1);
        }
    }
    return b.Finish("Plane");
}

std::shared_ptr<Mesh> MeshBuilder::Quad(float width, float height) {
    Builder b;
    float hw = width * 0.5f, hh = height * 0.5f;
    b.Add({-hw, -hh, 0}, {0, 0, -1}, {0, 0});
    b.Add({-hw, hh, 0}, {0, 0, -1}, {0, 1});
    b.Add({hw, hh, 0}, {0, 0, -1}, {1, 1});
    b.Add({hw, -hh, 0}, {0, 0, -1}, {1, 0});
    AddTriangle(b.tris, 0, 1, 2);
    AddTriangle(b.tris, 0, 2, 3);
    return b.Finish("Quad");
}

std::shared_ptr<Mesh> MeshBuilder::Dome(float radius, float height, int segments, int rings) {
    segments = AtLeast(segments, 3);
    rings = AtLeast(rings, 1);
    std::vector<ProfilePoint> profile;
    for (int k = 0; k <= rings; ++k) {
        float a = 90.0f * static_cast<float>(k) / static_cast<float>(rings) * Mathf::Deg2Rad;
        // Only y uses the height, so the base keeps its radius whatever the height. Loft derives
        // normals from the actual profile, so they also fit a flattened or stretched dome.
        profile.push_back({radius * std::cos(a) - radius, height * std::sin(a), k == 0, k == rings});
    }
    Builder b;
    b.Loft(CircleOutline(radius, segments), profile, true, false);
    return b.Finish("Dome");
}

std::shared_ptr<Mesh> MeshBuilder::RoundedKey(Vector3 size, float cornerRadius, float bevel, int cornerSegments) {
    const float hx = size.x * 0.5f, hz = size.z * 0.5f;
    cornerRadius = Mathf::Clamp(cornerRadius, 0.001f, std::min(hx, hz));
    // The bevel moves the outline inwards, so it has to stay below the corner radius or the corner
    // arcs would fold over. Staying below the height as well leaves some upright wall. With height
    // 0.4 and corner radius 0.15 the largest bevel is 0.1485.
    bevel = Mathf::Clamp(bevel, 0.0f, std::min(size.y, cornerRadius) * 0.99f);
    // The hard edge where the bevel begins keeps the wall's normals horizontal. Without a bevel
    // these two points are the whole profile and the top cap sits directly on the wall.
    std::vector<ProfilePoint> profile{{0, 0, true}, {0, size.y - bevel, true}};
    if (bevel > 0) {
        const int steps = 3;
        for (int k = 1; k <= steps; ++k) {
            float a = 90.0f * static_cast<float>(k) / static_cast<float>(steps) * Mathf::Deg2Rad;
            // A quarter circle in steps of 30 degrees. For height 0.4 and bevel 0.06 it ends at
            // offset -0.06 and y = 0.4, where the top cap is placed.
            profile.push_back({-bevel + bevel * std::cos(a), size.y - bevel + bevel * std::sin(a), false});
        }
    }
    Builder b;
    b.Loft(RoundedRectOutline(hx, hz, cornerRadius, AtLeast(cornerSegments, 1)), profile, true, true);
    return b.Finish("RoundedKey");
}

std::shared_ptr<Mesh> MeshBuilder::Primitive(std::string_view name) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::shared_ptr<Mesh>> cache;
    // Held while building too, so two threads asking for the same new name still get one mesh.
    std::lock_guard lock(mutex);
    std::string key(name);
    // Renamed before the lookup, so both names lead to the same cached mesh.
    if (key == "Cube") key = "Box";
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::shared_ptr<Mesh> mesh;
    if (key == "Box") mesh = Box();
    else if (key == "Sphere") mesh = Sphere();
    else if (key == "Capsule") mesh = Capsule();
    else if (key == "Cylinder") mesh = Cylinder();
    else if (key == "Plane") mesh = Plane();
    else if (key == "Quad") mesh = Quad();
    else if (key == "Dome") mesh = Dome();
    else if (key == "RoundedKey") mesh = RoundedKey();
    // One mesh for every user in every world: nobody may change it under the others.
    if (mesh) {
        // Locked only after building, since the builders' own setters would be refused otherwise.
        // Unknown names are not cached.
        mesh->MakeReadOnly();
        cache.emplace(key, mesh);
    }
    return mesh;
}

}  // namespace engine
