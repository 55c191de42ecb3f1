// engine/physics/PhysicsSettings.h — project-wide physics settings: layers, collision matrix, gravity.
//
// Loaded from "<asset root>/settings/physics.json":
//   {
//     "gravity": [0, -9.81, 0],
//     "queriesHitTriggers": true,
//     "layers": { "0": "Default", "8": "Projectile", ... },     // names of layers 0..31
//     "ignoreCollisions": [ ["Projectile", "Projectile"], [12, 11] ]  // pairs that never touch
//   }
// Every key is optional. Bad entries are reported with the file and key and skipped; a missing or
// unreadable file leaves the defaults (every layer collides with every layer).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/Math.h"

namespace engine {

struct PhysicsSettings {
    Vector3 gravity{0, -9.81f, 0};  // units/s²
    bool queriesHitTriggers = true;  // what QueryTriggerInteraction::UseGlobal means
    std::array<std::string, 32> layerNames{};
    std::array<uint32_t, 32> collisionMask{};  // bit j of entry i: layers i and j collide

    PhysicsSettings();
    bool LayersCollide(int a, int b) const {
        return a >= 0 && a < 32 && b >= 0 && b < 32 && ((collisionMask[a] >> b) & 1u) != 0;
    }
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    int LayerIndex(const std::string& name) const;  // -1 when unknown

    // Reads `path`. Returns false (and logs what was wrong, naming the file) when the file is
    // missing or not JSON; entries that make no sense are logged and skipped, the rest applies.
    bool LoadFile(const std::string& path);
    // Same, from text already read; `source` names it in messages.
    bool LoadText(const std::string& text, const std::string& source);
};

}  // namespace engine
