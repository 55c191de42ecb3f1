// game/minigames/bridge/GlassPanel.h — one glass panel of the bridge: holds, or shatters under whoever lands.
//
// The panel object carries a trigger volume over its glass and this component. Its children, by index:
// 0 "Across", the point on the platform beyond the panel; 1 "Front", the point on the platform before it;
// then the glass (solid collider and mesh) and the hole (a "NoGround" volume with a carving navmesh
// obstacle, inactive until the panel breaks). The bridge manager decides at load which panel of each
// row holds. A fragile panel breaks on the first touch of a player or a bot: the glass goes, the hole
// opens (a bot falls through it, the player simply loses the floor) and ReChoose is posted with the
// panel's identifier, row × 10 + index, so the bot that chose it picks again after its fall. A bot that
// lands on a holding panel has crossed its row safely and stops listening to ReChoose.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}

class GlassPanel final : public engine::Behaviour {
public:
    static constexpr int AcrossChild = 0;
    static constexpr int FrontChild = 1;

    // The identifier posted with ReChoose when the panel breaks.
    int32_t Identifier() const { return row * 10 + index; }
    // What a contestant can see: the glass is gone.
    bool LooksBroken() const;
    // Shatters a fragile, whole panel; false when it holds or is already broken.
    bool Break();
    // The reaction to a character arriving on the panel (the trigger callback passes its collider).
    void Land(engine::Component& character);
    void OnTriggerEnter(engine::Collider& other) override;

    int32_t row = 1;    // 1 for the row next to the start
    int32_t index = 0;  // 0..2 across the row
    bool fragile = true;
    bool broken = false;
    engine::Ref<engine::GameObject> glass;
    engine::Ref<engine::GameObject> hole;
};
