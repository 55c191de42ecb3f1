// game/minigames/TurningHead.h — the red-light/green-light head: the light cycle, the bar, the shooting.
//
// TurnHead (posted once by SquidGameManager) starts the first green phase. A phase lasts a whole
// number of seconds drawn from `greenTime` or `redTime` ([lo, hi)); the bar empties over it. At the
// end of green the head posts Red and turns to face the field (0.2 s, local yaw −90°); the cone shows
// 0.1 s into the turn, and when the turn ends `red` becomes true and the shooting starts: every 0.1 s
// the cone's moving contestants are handed to the turrets, one target per turret per volley, further
// volleys 0.3 s apart. At the end of red the head posts Green, hides the cone, stops the shooting at
// once and turns away (local yaw 90°); `red` becomes false when that turn ends. The cycle runs for as
// long as the head exists, whoever is on the field.
//
// The next phase starts when the bar runs out, so the head keeps its own copy of the fill and cycles
// even without a bar in the scene.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/events/EventDispatcher.h"

namespace engine {
class Image;
}
class FieldOfView;
class Turret;

class TurningHead final : public engine::Behaviour {
public:
    static constexpr float TurnTime = 0.2f;        // seconds per turn of the head
    static constexpr float ConeDelay = 0.1f;       // seconds into the turn to red before the cone shows
    static constexpr float ScanInterval = 0.1f;    // seconds between searches while shooting
    static constexpr float VolleyInterval = 0.3f;  // seconds between volleys of one search
    static constexpr float FacingYaw = -90.0f;     // local yaw towards the field (red)
    static constexpr float AwayYaw = 90.0f;        // local yaw away from it (green)

    void DareYouMove(const Framework::EventParam& param);
    engine::Coroutine DelayAnimChangingFalse(int time);  // a green phase, ending in the turn to red
    engine::Coroutine DelayAnimChangingTrue(int time);   // a red phase, ending in the turn to green
    engine::Coroutine ShootThemDown();

    engine::Ref<engine::Image> filledBarTimer;  // fill: the part of the phase still to run
    std::vector<int32_t> greenTime{3, 6};       // [Units: s] lower and upper bound of a green phase
    std::vector<int32_t> redTime{2, 5};         // [Units: s] the same for red
    float countingTime = 5;                     // [Units: s] the phase now running
    bool red = false;                           // true while the head faces the field
    engine::Ref<FieldOfView> fieldOfView;       // on this object, taken at first start
    std::vector<engine::Ref<Turret>> turrets;
    engine::CoroutineHandle shootDownCor;

protected:
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    int Draw(const std::vector<int32_t>& bounds);
    void SetFill(float value);
    void Turn(float yaw, bool facing);

    float fill_ = 1;
};
