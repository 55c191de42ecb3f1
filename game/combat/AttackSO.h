// game/combat/AttackSO.h — one punch of a combo, shared by the player and the fighters.
//
// An AttackSO is a data asset: a file under assets/data/ holding one record,
//   { "animOveride": "controllers/PlayerPunch1", "totalHit": 1 }
// Components name it by its asset path ("data/PlayerPunch1"); every user of a path shares one copy.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Reflect.h"

class AttackSO final {
public:
    // Replaces the character's controller while this punch plays; its "Attack" state plays the punch.
    std::shared_ptr<const engine::AnimatorController> animOveride;
    int32_t totalHit = 1;  // hit events the punch's clip fires; the punch's damage is split over them

    static void Bind(engine::TypeBuilder<AttackSO>& type);
    // Registers the asset loader with engine::Resources (done at start-up; safe to call again).
    static void RegisterLoader();
};

namespace engine {
// Scene files name an attack by its asset path: "data/PlayerPunch1".
template <>
struct FieldTraits<std::shared_ptr<const AttackSO>> {
    static bool Read(std::shared_ptr<const AttackSO>& v, const Json& j, ReadContext& ctx);
    static Json Write(const std::shared_ptr<const AttackSO>& v, WriteContext& ctx);
};
}  // namespace engine
