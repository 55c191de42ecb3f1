// engine/nav/NavMeshPath.h — a computed path and the values path queries return.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

enum class NavMeshPathStatus : int { PathComplete = 0, PathPartial = 1, PathInvalid = 2 };

// Corners of a straight path from start to end (both included). Reused between queries: the corner
// buffer keeps its capacity, so querying into the same path allocates nothing after the first time.
class NavMeshPath final {
public:
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    std::vector<Vector3> corners;

    void ClearCorners() {
        corners.clear();
        status = NavMeshPathStatus::PathInvalid;
    }
    float length() const;  // [Units: wu] along the corners
};

struct NavMeshHit {
    Vector3 position;
    float distance = 0;
    bool hit = false;
};

class OffMeshLink;

// The link an agent is on or about to take (NavMeshAgent::currentOffMeshLinkData).
struct OffMeshLinkData {
    bool valid = false;
    bool activated = false;
    Vector3 startPos;
    Vector3 endPos;
    Ref<OffMeshLink> offMeshLink;  // empty for links not made by a component
};

}  // namespace engine
