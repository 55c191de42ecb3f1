// game/combat/HitReaction.h — what the player and the fighters share: choosing whom to go for, and, when a
// punch lands on them, the stun counter, the knockback direction and the "HitEffect" burst.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Math.h"

namespace engine {
class GameObject;
class Transform;
class World;
}

namespace HitReaction {

// The stun rule: a hit stuns while fewer than `limit` stuns were counted (and counts it, stamping
// `lastStun` with `now`). A hit past the limit stuns nothing, but once more than `resetDelay` seconds
// passed since the last stun it clears the counter, so the next hit stuns again. True when it stuns.
bool CountStun(int32_t limit, int32_t& current, float resetDelay, float& lastStun, float now);

// Horizontal direction from the attacker to the one hit, normalized; zero when the attacker stands
// straight above or below.
engine::Vector3 KnockbackDirection(engine::Vector3 hitPosition, engine::Vector3 attackerPosition);

// Places the resource "HitEffect" just in front of the one hit, at the attacker's height + 1, turned
// along the knockback direction. Nothing when the resource is missing (logged once by Resources).
void SpawnHitEffect(engine::World& world, engine::Vector3 hitPosition, engine::Vector3 attackerPosition);

// The opponent a fighter at `self` goes for: the nearest of `enemies` (itself and those `counts` refuses
// left out), or the player when strictly nearer. Null with neither; `distance` is set only with a result.
engine::Transform* NearestOpponent(const engine::GameObject& self, const std::vector<engine::GameObject*>& enemies,
                                   engine::GameObject* player, float& distance,
                                   const std::function<bool(engine::GameObject&)>& counts = {});

}  // namespace HitReaction
