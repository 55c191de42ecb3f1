// game/minigames/bridge/BridgeRowEntry.h — the volume on the platform in front of a bridge row.
//
// A bot on the bridge that walks into it has reached the row: the row becomes its `chosenBridge`, `room`
// the row's number and its checkpoint the spot where it stands (after a fall it tries the same row
// again), it waits at the row's front and then draws its panel. The player passes it unaffected.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
}
class BotController;

class BridgeRowEntry final : public engine::Behaviour {
public:
    void Reach(BotController& bot);
    void OnTriggerEnter(engine::Collider& other) override;

    int32_t rowNumber = 1;
    engine::Ref<engine::Transform> row;   // the row's object: its panels are its first three children
    engine::Ref<engine::Transform> wait;  // where the bot stands while it chooses
};
