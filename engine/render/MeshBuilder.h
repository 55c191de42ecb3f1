// engine/render/MeshBuilder.h — primitive meshes with normals and uvs, centred on the local origin.
//
// Sizes are world units before the object's scale. Every builder returns a new mesh that the caller
// owns and may edit; Primitive() hands out one shared, never-edited mesh per name for scene files, so
// renderers that use it batch together.
#pragma once

#include <memory>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshBuilder final {
public:
    static std::shared_ptr<Mesh> Box(Vector3 size = Vector3::one());
    // Segments around [Limit: >= 3], rings from pole to pole [Limit: >= 2].
    static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
    // Along Y; `height` is the total height including both caps (at least 2 * radius).
    static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2, int segments = 24, int capRings = 6);
    static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2, int segments = 24);
    // Facing +Y in the XZ plane; `subdivisions` quads along each side.
    static std::shared_ptr<Mesh> Plane(float width = 10, float depth = 10, int subdivisions = 1);
    // Facing -Z (towards a camera looking along +Z) in the XY plane.
    static std::shared_ptr<Mesh> Quad(float width = 1, float height = 1);
    // Half-dome bubble: base disc at y = 0, top at y = height (an ellipsoid cap when height != radius).
    static std::shared_ptr<Mesh> Dome(float radius = 0.5f, float height = 0.5f, int segments = 16, int rings = 6);
    // Keyboard key: a rounded rectangle (corner radius in XZ) standing from y = 0 to y = size.y, its top
    // edge rounded by `bevel`. Radii are clamped to what the size allows.
    static std::shared_ptr<Mesh> RoundedKey(Vector3 size = {1, 0.4f, 1}, float cornerRadius = 0.15f,
                                            float bevel = 0.06f, int cornerSegments = 4);

    // Shared default primitive by name: Box (or Cube), Sphere, Capsule, Cylinder, Plane, Quad, Dome,
    // RoundedKey; nullptr for any other name. Read-only (Mesh.h), the same mesh for every world.
    static std::shared_ptr<Mesh> Primitive(std::string_view name);
};

}  // namespace engine
