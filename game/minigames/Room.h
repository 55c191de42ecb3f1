// game/minigames/Room.h — a puzzle room: a question over two floor halves, one of which holds.
//
// The room's "Room" volume is a child of the room's object; the room is a child of the object carrying
// the PuzzleManager, whose clock tells it when its question is being answered. The question screen is a
// world-space board: each answer label sits on its own panel, the question text and picture on the
// question panel, and the board's screen mesh colours the side of answer 1 with material 1 and the side
// of answer 2 with material 2 (a screen made of boxes shows them on its first two children). When the answer is shown the splitter rises between the halves, the
// wrong half gives way to its "NoGround" volume and the exit door opens.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/minigames/puzzle/Question.h"

namespace engine {
class GameObject;
class Image;
class MeshRenderer;
class Text;
class Transform;
}  // namespace engine
class PuzzleManager;

class Room final : public engine::Behaviour {
public:
    static constexpr float SplitterRise = 4.0f;   // [Units: wu] above its rest height while the answer shows
    static constexpr float DoorRise = 3.0f;       // [Units: wu] closed, above its open height
    static constexpr float DoorDelay = 0.5f;      // seconds from the answer to the door starting to open

    void SetUpRoom(const Question& q, bool even, int roomNumber);
    void ShowAnswer();
    void DelayOpenDoor();
    void ResetState();
    // The screen mesh: `screen`, or the renderer on the parent of answer 1's panel.
    engine::MeshRenderer* Screen() const;

    int32_t roomNumber = 0;
    Question question;
    engine::Ref<engine::Text> textAnswer1;
    engine::Ref<engine::Text> textAnswer2;
    engine::Ref<engine::Text> textQuestion;
    engine::Ref<engine::Image> questionImage;
    engine::Ref<engine::GameObject> splitter;
    engine::Ref<engine::GameObject> door;
    std::vector<engine::Ref<engine::GameObject>> grounds;    // 0 under answer 1, 1 under answer 2
    std::vector<engine::Ref<engine::GameObject>> noGrounds;  // what replaces each when it gives way
    int32_t trueSide = 0;
    bool isEven = false;
    bool open = false;
    bool playing = false;
    float doorY = 0;
    float splitterY = 0;
    engine::Ref<PuzzleManager> puzzleManager;
    engine::Ref<engine::MeshRenderer> screen;  // empty: found from the answer labels
    engine::Ref<engine::Transform> exit;       // beyond the door, where contestants head when it opens

protected:
    void Awake() override;
    void Update() override;

private:
    void SetPanel(engine::Component* label, bool shown);
    void SetSplitterObstacle(bool on);
    void SetDoorObstacle(bool on);
    void PaintScreen(int slot, int colour);
};
