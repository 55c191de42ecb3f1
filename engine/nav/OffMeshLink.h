// engine/nav/OffMeshLink.h — a jump or drop joining two places of the navmesh.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Transform;

// Ends are the given transforms, or points in this object's local space when a transform is empty.
// Each end must lie within `radius` of the navmesh. The link is part of the mesh while enabled and
// activated; changes rebuild the tile of its start.
class OffMeshLink final : public Behaviour {
public:
    Ref<Transform> startTransform;
    Ref<Transform> endTransform;
    Vector3 startPoint;              // local, used without startTransform
    Vector3 endPoint{0, 0, 1};       // local, used without endTransform
    bool biDirectional = true;
    bool activated = true;
    float radius = 0.5f;             // [Units: wu] how far an end may lie from the mesh

    Vector3 startPosition() const;   // world
    Vector3 endPosition() const;     // world

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct NavMeshInternals;
    bool registered_ = false;
    bool activatedApplied_ = true;
    uint32_t id_ = 0;
};

}  // namespace engine
