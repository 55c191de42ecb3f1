// engine/nav/NavMeshObstacle.h — a box or upright cylinder that cuts a hole in the navmesh while enabled.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/EnumValues.h"
#include "engine/core/Math.h"

namespace engine {

// The hole is the shape grown sideways by the bake's agent radius, as walls are, so agents pass it at
// arm's length. Enabling, disabling or moving the obstacle (farther than carvingMoveThreshold) rebuilds the tiles it
// touches on a worker thread; the carved tiles join the mesh a frame or a few later, and agents whose
// paths cross them plan again. Boxes turn with the object's yaw; other tilts use the box's
// axis-aligned bounds. Obstacles that do not carve are ignored by the crowd.
class NavMeshObstacle final : public Behaviour {
public:
    enum class Shape : int32_t { Capsule = 0, Box = 1 };

    Shape shape = Shape::Box;
    Vector3 center;                  // local
    Vector3 size{1, 1, 1};           // box, local
    float radius = 0.5f;             // capsule, local
    float height = 2.0f;             // capsule, local
    bool carving = true;
    float carvingMoveThreshold = 0.1f;  // [Units: wu]

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct NavMeshInternals;
    bool registered_ = false;
    bool carved_ = false;        // part of the tiles' rebuilds (its bounds below)
    uint32_t lastChangeCount_ = 0;
    Vector3 carvedAt_, carvedLo_, carvedHi_;
};
FOAM_ENUM_VALUES(NavMeshObstacle::Shape, Capsule, Box)

}  // namespace engine
