// game/minigames/puzzle/PuzzleManager.h — the puzzle rooms' clock, main gate and questions.
//
// Idle until the first Game3. Then an endless cycle: a waiting phase of `waitTime`, an answer phase of
// `answerTime` for the rooms of one group (`even`: the rooms with an odd index first), the answer shown
// in those rooms — and the main gate opened after the odd-index rooms' turn — then the other group.
// Answer is posted when an answer phase begins, Result when answers are shown, so the bots choose and
// move on; before each answer phase a share of the bots in the rooms (`wrongShare`) is picked to head
// for the wrong half. The questions come from the data file `questionFile` unless the scene lists them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/events/EventDispatcher.h"
#include "game/minigames/puzzle/Question.h"

namespace engine {
class GameObject;
class Material;
class Text;
class Transform;
}  // namespace engine
class BotController;
class Room;

class PuzzleManager final : public engine::Behaviour {
public:
    static constexpr float GateRise = 8.2f;     // [Units: wu] the closed gate above its open height
    static constexpr float GateSeconds = 2.0f;

    void Setup(const Framework::EventParam& param);
    void OpenTheGate();
    void WaitingForAnswer();
    // Reads `questionFile` into `questions`; false (with the error logged) when it cannot be read.
    bool LoadQuestions();
    // Sends the contestants waiting in the hub on their way to the first room.
    void SendContestants();

    engine::Ref<engine::GameObject> gate;
    std::vector<engine::Ref<Room>> rooms;
    engine::Ref<engine::Transform> checkpoint;
    engine::Ref<engine::Transform> endPos;
    std::vector<Question> questions;
    float waitTime = 5;
    float answerTime = 10;
    float totalTime = 0;
    engine::Ref<engine::Text> textGate;
    float waitTimeCD = 0;
    float answerTimeCD = 0;
    bool answer = false;
    bool even = true;
    float gateY = 0;
    bool start = false;
    bool gateOpen = false;
    std::vector<int32_t> gates = std::vector<int32_t>(6, 0);
    std::vector<std::shared_ptr<engine::Material>> colorScreen;  // 0 wrong half, 1 right half, 2 neutral

    std::string questionFile;                              // data file of the quiz, read when the scene loads
    float wrongShare = 0.33f;                              // share of the bots heading for the wrong half
    std::vector<engine::Ref<BotController>> contestants;   // bots waiting in the hub for the mini-game
    engine::Ref<engine::Transform> entry;                  // where they head when it starts

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void MoveGate(float y);
    void PickWrongAnswers();
};
