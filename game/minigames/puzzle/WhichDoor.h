// game/minigames/puzzle/WhichDoor.h — the three-door room: a ten-second countdown, then the doors switch.
//
// The player stepping into the trigger starts the countdown (shown as "9s", "8s", ... on `CDTxt`); a
// countdown already running is not restarted, and other bodies do nothing. At zero the trigger's own
// door and both wrong doors shrink away at once and come back at their sizes two seconds later.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Text;
class Transform;
}  // namespace engine

class WhichDoor final : public engine::Behaviour {
public:
    static constexpr float Countdown = 10.0f;    // seconds
    static constexpr float SwitchBack = 2.0f;    // seconds until the doors are back

    void Enter(engine::Component& body);
    void OnTriggerEnter(engine::Collider& other) override;

    engine::Ref<engine::Text> CDTxt;
    engine::Ref<engine::Transform> WrongDoor1;
    engine::Ref<engine::Transform> WrongDoor2;
    bool isCD = false;
    float cd = Countdown;

protected:
    void Update() override;

private:
    void SwitchDoors();
};
