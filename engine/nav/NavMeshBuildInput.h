// engine/nav/NavMeshBuildInput.h — what a navmesh bake reads: settings and world-space triangles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// Bake settings of one scene (see NavMeshSettings for the component a scene file carries).
struct NavMeshBuildSettings {
    float agentRadius = 0.5f;     // [Units: wu] [Limit: > 0]
    float agentHeight = 2.0f;     // [Units: wu] [Limit: > 0]
    float agentMaxClimb = 0.4f;   // [Units: wu] step height an agent walks up
    float agentMaxSlope = 45.0f;  // [Units: degrees] [Limit: 0..89]
    float cellSize = 0.0f;        // [Units: wu] voxel width; 0 = agentRadius / 2 (at least 0.05)
    float cellHeight = 0.0f;      // [Units: wu] voxel height; 0 = cellSize / 2 (at least 0.05)
    int tileSize = 48;            // [Units: cells] [Limit: 16..252] side of one tile (carving rebuilds whole tiles)
    float edgeMaxError = 1.3f;    // [Units: cells] contour simplification
    float minRegionArea = 4.0f;   // [Units: wu²] closed pieces of mesh smaller than this (specks walled in by
                                  // obstacles, unreachable from anywhere) are left out; 0 keeps every piece
    int maxObstacles = 4096;      // [Limit: 1..65535] carving obstacles alive at once
    int maxAgents = 128;          // initial crowd capacity; grows on demand
    Vector3 queryExtents{2, 4, 2};  // [Units: wu] half box searched around a point for the nearest navmesh
    LayerMask walkableLayers{-1};  // scene gathering: static geometry on other layers is left out
    int threads = 0;              // bake workers; 0 = the CPUs this process may run on (at most 8), 1 = none.
                                  // Results never depend on it.

    // Checks the limits; returns false with a message naming the bad field.
    bool Validate(std::string& error) const;
};

// World-space triangles of the static scene. Winding: Cross(b - a, c - a) points out of the solid, so the
// top of a floor faces +Y. Triangles marked not walkable still block (walls, the underside of bridges).
struct NavMeshBuildInput {
    std::vector<float> vertices;    // x, y, z per vertex
    std::vector<int32_t> indices;   // three per triangle
    std::vector<uint8_t> walkable;  // one per triangle: 1 may be walked on when flat enough, 0 never

    size_t triangleCount() const { return indices.size() / 3; }
    void Clear();
    // Appends a box (`halfExtents` along the rotated axes) or a mesh transformed by `localToWorld`.
    void AddBox(const Matrix4x4& localToWorld, Vector3 center, Vector3 halfExtents, bool isWalkable = true);
    void AddMesh(const Matrix4x4& localToWorld, const std::vector<Vector3>& vertices, const std::vector<int32_t>& triangles,
                 bool isWalkable = true);
    void AddTriangle(Vector3 a, Vector3 b, Vector3 c, bool isWalkable = true);
    // Checks indices and numbers; returns false with a message when the input cannot be baked.
    bool Validate(std::string& error) const;
};

}  // namespace engine
