// engine/nav/NavMeshAgent.h — a path agent steered on the navmesh (DetourCrowd inside).
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/EnumValues.h"
#include "engine/core/Math.h"
#include "engine/nav/NavMeshPath.h"

namespace engine {

enum class ObstacleAvoidanceType : int32_t {
    NoObstacleAvoidance = 0,
    LowQualityObstacleAvoidance = 1,
    MedQualityObstacleAvoidance = 2,
    GoodQualityObstacleAvoidance = 3,
    HighQualityObstacleAvoidance = 4,
};
FOAM_ENUM_VALUES(ObstacleAvoidanceType, NoObstacleAvoidance, LowQualityObstacleAvoidance, MedQualityObstacleAvoidance, GoodQualityObstacleAvoidance, HighQualityObstacleAvoidance)

// While enabled and placed on the navmesh, the agent moves along its path after the frame's Updates and
// sets its transform to the agent's position raised by baseOffset (and turns it towards its motion).
// Moving the transform from outside teleports the agent there. A disabled agent leaves the crowd and its
// transform is free; enabling it again places it at the transform's position (with no path).
// Settings are plain fields, read every frame.
class NavMeshAgent final : public Behaviour {
public:
    float speed = 3.5f;           // [Units: wu/s] top speed along the path
    float acceleration = 8.0f;    // [Units: wu/s²] speeding up and braking
    float angularSpeed = 120.0f;  // [Units: degrees/s] turning of the transform towards its motion, and of
                                  // the motion itself round corners (on top of the acceleration)
    float stoppingDistance = 0;   // [Units: wu] stops this close to the destination
    float baseOffset = 0;         // [Units: wu] transform height above the navmesh surface
    float radius = 0.5f;          // [Units: wu]
    float height = 2.0f;          // [Units: wu]
    bool isStopped = false;       // true: brakes and holds on its path; false: goes on
    bool autoTraverseOffMeshLink = true;  // false: waits on a link until CompleteOffMeshLink
    bool updatePosition = true;   // false: the transform is neither written nor followed
    bool updateRotation = true;
    ObstacleAvoidanceType obstacleAvoidanceType = ObstacleAvoidanceType::LowQualityObstacleAvoidance;
    int avoidancePriority = 50;   // kept for scene files; the crowd treats agents alike

    // Asks for a path to the navmesh point nearest `target`. False when the agent is not on the navmesh
    // or no navmesh lies near the target. The same point again keeps the current path (game code sets
    // its destination every frame); ResetPath() first forces a new search.
    bool SetDestination(Vector3 target);
    Vector3 destination() const;  // the point the path leads to (the requested point before that)
    // Named operation for scene bindings and scripts: the destination is the named object's position
    // ("/Course/Target", or an object name). False when no active object has that name.
    bool SetDestinationTo(const std::string& objectPath);
    void ResetPath();
    // Moves the agent to the navmesh point nearest `position`, dropping its path.
    bool Warp(Vector3 position);

    Vector3 velocity() const;          // [Units: wu/s]
    Vector3 nextPosition() const;      // agent position on the mesh
    // [Units: wu] along the path to its end; 0 with no path; an estimate while the path is computed.
    float remainingDistance() const;
    bool pathPending() const;
    bool hasPath() const;
    NavMeshPathStatus pathStatus() const;
    bool isOnNavMesh() const { return crowdIndex_ >= 0; }

    bool isOnOffMeshLink() const;
    OffMeshLinkData currentOffMeshLinkData() const;
    // Puts the agent at the end of the link it is on and lets it walk on.
    void CompleteOffMeshLink();

    // A path from the agent's position to `target`; false when none could be started.
    bool CalculatePath(Vector3 target, NavMeshPath& path) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct NavMeshInternals;
    enum class LinkPhase : uint8_t { None, Approach, Traverse, Waiting, Crowd };
    struct Applied {
        float speed = -1, acceleration = -1, angularSpeed = -1, radius = -1, height = -1;
        int avoidance = -1;
        bool passThrough = false;
    };
    int crowdIndex_ = -1;
    bool registered_ = false;
    bool hasDestination_ = false;
    bool requestPending_ = false;  // asked this frame, the crowd has not looked at it yet
    bool arrived_ = false;         // within stoppingDistance of a reached destination
    bool warnedPlacement_ = false;
    bool planned_ = false;         // its long path is in the service's plans (or was declined there)
    bool longPathPending_ = false;  // walks a short first path while the service searches the whole one
    LinkPhase linkPhase_ = LinkPhase::None;
    Vector3 destination_;
    Vector3 linkStart_, linkEnd_, linkVelocity_;
    uint32_t linkId_ = 0;
    float remaining_ = 0;
    float blockedTime_ = 0;      // [Units: s] held up by other agents, well below its speed
    float passThroughTime_ = 0;  // [Units: s] left of walking through other agents to get free
    Vector3 lastNavPosition_;    // agent position on the mesh after the last update
    bool jumped_ = false;        // placed, warped or moved from outside since the last update
    uint32_t lastChangeCount_ = 0;
    Applied applied_;
};

}  // namespace engine
