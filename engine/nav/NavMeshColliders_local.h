// engine/nav/NavMeshColliders_local.h — static physics colliders as bake input (private to the nav module).
#pragma once

namespace engine {

class World;
struct NavMeshBuildSettings;
struct NavMeshBuildInput;

// Appends the world-space triangles of every enabled, solid collider without a rigid body (character
// movers excluded) on the walkable layers. Spheres and capsules go in as their boxes; a bad mesh is
// left out with a warning naming its object.
void GatherStaticColliders(World& world, const NavMeshBuildSettings& settings, NavMeshBuildInput& input);

}  // namespace engine
