// game/bots/BotController.h — one computer-controlled contestant of the mini-game course.
//
// The bot walks on the navmesh with its path agent towards `target`, keeps the Stats of its character
// (mini-game number, finished flag, checkpoint) up to date from the course's trigger volumes by tag,
// listens to the event bus for the lights of red light / green light, and feeds its animator. Each
// frame it runs the rule of the mini-game named by `stats.playing`: 1 red light / green light, 3 the
// puzzle rooms, anything else just walking on (`CheckSpeed`). A dead or fallen bot has its path agent
// disabled and does nothing per frame until Stats brings it back at its checkpoint.
//
// The character object carries the bot's Stats, a kinematic Rigidbody, an Animator and a NavMeshAgent;
// they are taken from the object itself when the bot starts. Links (jumps and drops between mesh
// pieces) are crossed by the bot itself in a straight line at its agent's speed.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/events/EventDispatcher.h"

namespace engine {
class Animator;
class NavMeshAgent;
class Transform;
}  // namespace engine
class GameManager;
class Room;
class Stats;

class BotController final : public engine::Behaviour {
public:
    static constexpr float SpeedDampTime = 0.1f;  // seconds, the animator's "Speed" damping
    static constexpr float FrozenRunSpeed = 6.0f; // "Speed" while red: the run pose the frozen animator holds
    static constexpr int FallingLayer = 12;       // a bot that fell through a "NoGround" floor

    // Light handlers (the turning head's Red and Green).
    void SetGreen(const Framework::EventParam& param);
    void SetRed(const Framework::EventParam& param);
    // Glass-bridge and puzzle-room handlers; the bridge and room rules fill them in.
    void ChooseBridge(const Framework::EventParam& param);
    // After a short think, draws a panel of `chosenBridge` and walks to its front, then across it.
    engine::Coroutine ChooseBridgeCor();
    void ChooseAnswer(const Framework::EventParam& param);
    void MoveOn(const Framework::EventParam& param);
    // The timed answer choice: a pause, then towards the chosen half, stopping there a few seconds later.
    engine::Coroutine ChooseAnswerCor();

    // True when the path agent is disabled, or within its stopping distance of the path's end.
    bool CheckEndPath() const;
    // Speed 0 at the end of the path or while dead, `speed` otherwise.
    void CheckSpeed();
    // Speed 0 when the path agent is enabled; also called by name after a delay.
    void StopMoving();
    // True only when the agent finds a complete path to (x, y, 0).
    bool CanReachPosition(engine::Vector2 position) const;
    // The per-frame red-light rule and its reaction delay (0 or up to 1 s) before freezing.
    void UpdateSquidGame();
    engine::Coroutine DelaySetSpeed();
    void UpdatePuzzleGame();
    void UpdateBridgeGame() {}
    void GoToRoom() {}
    void EffFootStep() {}  // footstep event of the walk animation: nothing for bots

    // Reactions to the course's volumes by tag; the trigger callbacks pass the collider here.
    void EnterVolume(engine::Component& volume);
    void StayInVolume(engine::Component& volume);
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;

    float speed = 0;                                  // [Units: wu/s] walking speed given to the agent (scene)
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::NavMeshAgent> navMeshAgent;
    engine::Ref<Stats> stats;
    engine::Ref<GameManager> gameManager;
    engine::Ref<engine::Transform> target;            // where the agent is sent every frame; empty: unchanged
    bool green = true;                                // the last light: true after Green, false after Red
    engine::CoroutineHandle corDelaySetSpeed;         // the running reaction delay, empty when none
    int32_t room = 1;                                 // bridge row matched against ReChoose
    int32_t random = -1;                              // bridge panel last drawn
    engine::Ref<engine::Transform> chosenBridge;      // the bridge row being crossed
    bool chooseRight = false;                         // true: ReChoose posts are ignored
    int32_t currentRoom = 0;                          // puzzle room of the last answer chosen
    int32_t remember = -1;                            // highest puzzle room fallen in
    engine::Ref<Room> roomInfo;                       // room whose answer floor the bot heads for
    int32_t insideRoom = -1;                          // puzzle room last entered
    bool choosingAAnswer = false;
    bool chooseWrong = false;

private:
    uint32_t bridgeChoice_ = 0;  // counts the bridge choices; a newer one takes over from an older

protected:
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool PanelLooksBroken(int index) const;
    void UpdateAnimation();
    void MoveAlongLink();
};
