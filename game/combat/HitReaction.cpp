/*
 * Holds the stateless rules of a landed punch and of target choice. Callers keep the stun counter
 * and time stamp themselves and pass them in by reference, so each character has its own.
 */
#include "game/combat/HitReaction.h"

#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/io/Prefab.h"
#include "engine/io/SceneFile.h"

using namespace engine;

namespace HitReaction {

// With limit 2 and resetDelay 5, hits at 0 s and 1 s stun and one at 2 s does not. A hit at 7 s
// clears the counter (7 - 1 > 5) yet still returns false; the one after it stuns. Refused hits
// leave `lastStun` alone, so steady punching cannot postpone the reset.
bool CountStun(int32_t limit, int32_t& current, float resetDelay, float& lastStun, float now) {
    if (current < limit) {
        lastStun = now;
        ++current;
        return true;
    }
    if (now - lastStun > resetDelay) current = 0;
    return false;
}

Vector3 KnockbackDirection(Vector3 hitPosition, Vector3 attackerPosition) {
    return Vector3::Normalize({hitPosition.x - attackerPosition.x, 0, hitPosition.z - attackerPosition.z});
}

void SpawnHitEffect(World& world, Vector3 hitPosition, Vector3 attackerPosition) {
    io::RegisterPrefabLoader();  // a world without scene files (a test) may not have it yet
    auto prefab = world.resources().LoadResource<Prefab>("HitEffect");
    if (!prefab || !prefab->root()) return;
    Vector3 dir{hitPosition.x - attackerPosition.x, 0, hitPosition.z - attackerPosition.z};
    Vector3 n = Vector3::Normalize(dir);
    // For a hit at (2, 0, 0) by an attacker at the origin this gives (2.1, 1, 0).
    Vector3 at{hitPosition.x + 0.1f * n.x, attackerPosition.y + 1, hitPosition.z + 0.1f * n.z};
    world.Instantiate(*prefab->root(), at, Quaternion::LookRotation(dir, Vector3::up()));
}

engine::Transform* NearestOpponent(const engine::GameObject& self, const std::vector<engine::GameObject*>& enemies,
                                   engine::GameObject* player, float& distance,
                                   const std::function<bool(engine::GameObject&)>& counts) {
    engine::Vector3 here = self.transform().position();
    engine::Transform* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (engine::GameObject* enemy : enemies) {
        // An empty std::function throws when called, hence the test before the call.
        if (enemy == &self || (counts && !counts(*enemy))) continue;
        float d = engine::Vector3::Distance(here, enemy->transform().position());
        if (d < bestDistance) {
            bestDistance = d;
            best = &enemy->transform();
        }
    }
    if (player) {
        float d = engine::Vector3::Distance(here, player->transform().position());
        // On equal distances the enemy stays chosen; `counts` is not asked about the player.
        if (!best || d < bestDistance) {
            best = &player->transform();
            bestDistance = d;
        }
    }
    if (best) distance = bestDistance;
    return best;
}

}  // namespace HitReaction
