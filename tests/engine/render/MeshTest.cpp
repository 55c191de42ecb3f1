/*
 * Checks the generated shapes and the rules Mesh keeps when its arrays change. Two helpers do the
 * shape checks: one compares the bounds with expected corners, the other compares each triangle's
 * winding with its vertex normals. The later tests fill a Mesh by hand, vertices before triangles,
 * because indices are checked against the vertices present, and RecalculateNormals comes last
 * because it works from both.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshBuilder.h"

using namespace engine;

namespace {

// Every triangle faces the way its normals point (clockwise front faces), and normals are unit length.
void ExpectConsistent(const Mesh& m, const char* what) {
    const auto& v = m.vertices();
    const auto& n = m.normals();
    // The sizes must match before `n` is indexed by vertex number below. A failed ASSERT leaves
    // only this helper, so the calling test goes on to its next check.
    ASSERT_EQ(n.size(), v.size()) << what;
    for (const Vector3& nrm : n) ASSERT_NEAR(nrm.magnitude(), 1.0f, 1e-4f) << what;
    const auto tris = m.allTriangles();
    // An empty list would skip the loop and pass unnoticed.
    ASSERT_FALSE(tris.empty()) << what;
    for (size_t i = 0; i < tris.size(); i += 3) {
        auto a = static_cast<size_t>(tris[i]), b = static_cast<size_t>(tris[i + 1]), c = static_cast<size_t>(tris[i + 2]);
        // For (0,0,0), (0,0,1), (1,0,1), clockwise from above, the product is (0, 1, 0), so it
        // points out of the front face.
        Vector3 face = Vector3::Cross(v[b] - v[a], v[c] - v[a]);
        if (face.sqrMagnitude() < 1e-12f) continue;  // degenerate triangles at poles
        // The sum of the three normals is used because on a rounded shape a single vertex normal
        // may lean away from the flat face.
        ASSERT_GT(Vector3::Dot(face, n[a] + n[b] + n[c]), 0.0f) << what << " triangle " << i / 3;
    }
}

void ExpectBounds(const Mesh& m, Vector3 mn, Vector3 mx, const char* what) {
    const Bounds& b = m.bounds();
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(b.min()[k], mn[k], 1e-4f) << what << " min axis " << k;
        EXPECT_NEAR(b.max()[k], mx[k], 1e-4f) << what << " max axis " << k;
    }
}

}  // namespace

TEST(MeshBuilder, PrimitivesHaveTheirSizeAndOutwardNormals) {
    struct Case {
        const char* name;
        std::shared_ptr<Mesh> mesh;
        Vector3 mn, mx;
    };
    // Box, sphere, capsule, cylinder and quad are centred on the origin, while the dome and key
    // stand on y = 0. The capsule's height of 2 includes its caps, hence y from -1 to 1.
    const Case cases[] = {
        {"box", MeshBuilder::Box({2, 1, 4}), {-1, -0.5f, -2}, {1, 0.5f, 2}},
        {"sphere", MeshBuilder::Sphere(0.5f, 24, 16), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"capsule", MeshBuilder::Capsule(0.5f, 2, 24, 6), {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"cylinder", MeshBuilder::Cylinder(0.5f, 2, 24), {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"plane", MeshBuilder::Plane(10, 6, 3), {-5, 0, -3}, {5, 0, 3}},
        {"quad", MeshBuilder::Quad(2, 1), {-1, -0.5f, 0}, {1, 0.5f, 0}},
        {"dome", MeshBuilder::Dome(0.5f, 0.3f, 16, 6), {-0.5f, 0, -0.5f}, {0.5f, 0.3f, 0.5f}},
        {"key", MeshBuilder::RoundedKey({1, 0.4f, 0.8f}, 0.15f, 0.06f, 4), {-0.5f, 0, -0.4f}, {0.5f, 0.4f, 0.4f}},
    };
    for (const Case& c : cases) {
        ExpectBounds(*c.mesh, c.mn, c.mx, c.name);
        ExpectConsistent(*c.mesh, c.name);
        EXPECT_EQ(c.mesh->uv().size(), c.mesh->vertices().size()) << c.name;
    }
    // A few normals checked against the shape itself.
    auto dome = MeshBuilder::Dome(0.5f, 0.5f, 16, 6);
    // A dome of radius 0.5 and height 0.5 is half a sphere about the origin, so a normal on the
    // curved surface should match the direction of its own position.
    for (size_t i = 0; i < dome->vertices().size(); ++i) {
        const Vector3 p = dome->vertices()[i], n = dome->normals()[i];
        if (p.y > 0.01f && n.y > -0.5f && p.magnitude() > 0.49f) {  // the curved part of a round dome
            EXPECT_NEAR(Vector3::Dot(n, p.normalized()), 1.0f, 0.03f);
        }
    }
    auto key = MeshBuilder::RoundedKey();
    // Starts below the key's base at y = 0, so finding no upward-facing vertex fails the check.
    float topY = -1;
    for (size_t i = 0; i < key->vertices().size(); ++i)
        if (key->normals()[i] == Vector3::up()) topY = std::max(topY, key->vertices()[i].y);
    EXPECT_NEAR(topY, 0.4f, 1e-5f);
}

TEST(MeshBuilder, SharedPrimitivesByName) {
    EXPECT_EQ(MeshBuilder::Primitive("Cube"), MeshBuilder::Primitive("Box"));
    EXPECT_NE(MeshBuilder::Primitive("Dome"), nullptr);
    EXPECT_EQ(MeshBuilder::Primitive("Teapot"), nullptr);
}

TEST(Mesh, RebuiltInPlaceRecomputesNormalsBoundsAndVersion) {
    Mesh m("View Mesh");
    const uint32_t v0 = m.version();
    // A fan of two triangles in the XZ plane, clockwise seen from above: normals point up.
    m.SetVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}});
    ASSERT_TRUE(m.SetTriangles({0, 1, 2, 0, 2, 3}));
    m.RecalculateNormals();
    EXPECT_GT(m.version(), v0);
    for (const Vector3& n : m.normals()) EXPECT_TRUE(n == Vector3::up());
    EXPECT_TRUE(m.bounds().center == Vector3(0.5f, 0, 0.5f));
    EXPECT_TRUE(m.bounds().size() == Vector3(1, 0, 1));

    // Next frame: cleared and rebuilt with fewer vertices.
    m.Clear();
    EXPECT_EQ(m.vertexCount(), 0);
    EXPECT_TRUE(m.triangles().empty());
    m.SetVertices({{0, 0, 0}, {0, 2, 0}, {2, 0, 0}});
    ASSERT_TRUE(m.SetTriangles({0, 1, 2}));
    m.RecalculateNormals();
    // Edges (0, 2, 0) and (2, 0, 0) have the cross product (0, 0, -4), which normalises to this.
    EXPECT_TRUE(m.normals()[0] == Vector3(0, 0, -1));  // faces a camera looking along +Z
    EXPECT_TRUE(m.bounds().size() == Vector3(2, 2, 0));
}

TEST(Mesh, BadIndicesAndArraysAreRefusedWithAnError) {
    CaptureLogSink log;
    ScopedLogSink scope(log);
    Mesh m("bad");
    m.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    EXPECT_FALSE(m.SetTriangles({0, 1}));        // not a multiple of 3
    EXPECT_FALSE(m.SetTriangles({0, 1, 3}));     // out of range
    EXPECT_FALSE(m.SetTriangles({0, -1, 2}));
    EXPECT_FALSE(m.SetNormals({{0, 0, 1}}));     // wrong length
    EXPECT_FALSE(m.SetTriangles({0, 1, 2}, 1));  // no such submesh
    // A refused call leaves the triangle list as it was, here still empty.
    EXPECT_TRUE(m.triangles().empty());
    EXPECT_EQ(log.Count(LogLevel::Error), 5u);
    EXPECT_TRUE(log.Contains("'bad'"));

    // Shrinking the vertex array drops triangles that would now read past its end.
    ASSERT_TRUE(m.SetTriangles({0, 1, 2}));
    m.SetVertices({{0, 0, 0}});
    EXPECT_TRUE(m.triangles().empty());
}
