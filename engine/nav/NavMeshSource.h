// engine/nav/NavMeshSource.h — marks static geometry for the navmesh bake.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EnumValues.h"
#include "engine/core/Math.h"

namespace engine {

struct NavMeshBuildInput;

// A box or a triangle mesh in the object's local space, baked where the object stands when the bake
// runs. Only active, enabled sources on the walkable layers take part. Enabling, disabling or moving a
// source after a scene bake (a door, a breaking glass panel) rebuilds only the tiles under its old and
// new bounds, on a worker thread; geometry beyond the baked area asks for a whole new bake.
class NavMeshSource final : public Behaviour {
public:
    enum class Shape : int32_t { Box = 0, Mesh = 1 };

    // Appends this source's world-space triangles.
    void Gather(NavMeshBuildInput& input) const;

    Shape shape = Shape::Box;
    Vector3 center;                  // box centre, local
    Vector3 size{1, 1, 1};           // box size, local
    std::vector<Vector3> vertices;   // mesh, local
    std::vector<int32_t> triangles;  // mesh, three indices per triangle (see NavMeshBuildInput for winding)
    bool walkable = true;            // false: blocks but is never walked on

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct NavMeshInternals;
    bool registered_ = false;
    bool hasBounds_ = false;  // the bounds below are in the live mesh
    uint32_t lastChangeCount_ = 0;
    Vector3 boundsLo_, boundsHi_;
};
FOAM_ENUM_VALUES(NavMeshSource::Shape, Box, Mesh)

}  // namespace engine
