/*
 * Takes a puzzle room from question to result and back. SetUpRoom comes first: it puts the answers
 * on random sides and records the heights that the later tweens start from or return to. Update
 * then follows the manager's clock and shows the panels while this room's parity is being
 * answered, ShowAnswer reveals the outcome, and ResetState closes the room again. The methods
 * share trueSide, which selects both the screen half to mark and the floor half that gives way.
 */
#include "game/minigames/Room.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/minigames/puzzle/PuzzleManager.h"

void Room::Awake() {
    // With a parent, the lookup replaces any assigned manager, even when it finds none; without a
    // manager Update and PaintScreen do nothing.
    if (engine::Transform* parent = transform().parent()) puzzleManager = parent->gameObject().GetComponent<PuzzleManager>();
    SetPanel(textAnswer1.get(), false);
    SetPanel(textQuestion.get(), false);
}

// Switches the label's parent object, so the text and its backing go together; a missing label or
// one without a parent is ignored.
void Room::SetPanel(engine::Component* label, bool shown) {
    if (!label) return;
    if (engine::Transform* panel = label->transform().parent()) panel->gameObject().SetActive(shown);
}

engine::MeshRenderer* Room::Screen() const {
    if (screen) return screen.get();
    if (!textAnswer1) return nullptr;
    engine::Transform* panel = textAnswer1->transform().parent();
    engine::Transform* board = panel ? panel->parent() : nullptr;
    return board ? board->gameObject().GetComponent<engine::MeshRenderer>() : nullptr;
}

// `slot` is 1 or 2 and `colour` indexes the manager's colorScreen; an index outside that list
// leaves the screen as it was. Slot 2, for example, sets material 2 of the board and material 0 of
// child 1.
void Room::PaintScreen(int slot, int colour) {
    engine::MeshRenderer* r = Screen();
    if (!r || !puzzleManager || colour < 0 || colour >= static_cast<int>(puzzleManager->colorScreen.size())) return;
    const auto& m = puzzleManager->colorScreen[static_cast<size_t>(colour)];
    r->SetMaterial(slot, m);
    // A screen built of boxes has one submesh each: its halves are its first two children.
    engine::Transform& t = r->transform();
    if (slot - 1 < t.childCount())
        if (auto* half = t.GetChild(slot - 1).gameObject().GetComponent<engine::MeshRenderer>()) half->SetMaterial(0, m);
}

void Room::SetSplitterObstacle(bool on) {
    if (!splitter) return;
    if (auto* obstacle = splitter->GetComponent<engine::NavMeshObstacle>()) obstacle->SetEnabled(on);
}

void Room::SetDoorObstacle(bool on) {
    if (!door) return;
    if (auto* obstacle = door->GetComponent<engine::NavMeshObstacle>()) obstacle->SetEnabled(on);
}

// answers[0] is the right one and lands on side t. With t = 1, label 1 shows answers[1], label 2
// shows answers[0] and trueSide becomes 1, so ShowAnswer drops ground 0.
void Room::SetUpRoom(const Question& q, bool even, int number) {
    question = q;
    roomNumber = number;
    const int t = world().random().Range(0, 2);
    engine::Log("r {}", t);
    // Answers beyond those given show nothing rather than fail.
    auto answerText = [&](int i) -> std::string {
        return i < static_cast<int>(question.answers.size()) ? question.answers[static_cast<size_t>(i)].text : "";
    };
    if (textAnswer1) textAnswer1->text = answerText(t);
    if (textAnswer2) textAnswer2->text = answerText(1 - t);
    if (!question.questionImage.empty()) {
        if (questionImage) questionImage->spritePath = question.questionImage;
    } else {
        if (questionImage) questionImage->gameObject().SetActive(false);
        if (textQuestion) textQuestion->alignment = engine::TextAnchor::MiddleCenter;
    }
    trueSide = t;
    if (textQuestion) textQuestion->text = question.questionText;
    // These reads take the current height as the open door and the lowered splitter, so call this
    // while both are at rest there; after ResetState has raised the door, the raised height would
    // count as open.
    if (door) doorY = door->transform().localPosition().y;
    if (splitter) splitterY = splitter->transform().localPosition().y;
    isEven = even;
}

void Room::Update() {
    if (!puzzleManager || !puzzleManager->start) return;
    // Rebuilt from the stored question each frame so the countdown never piles up; 4.7 seconds
    // left reads as 4.
    if (textQuestion)
        textQuestion->text = question.questionText + "\n" +
                             std::to_string(static_cast<int>(std::floor(puzzleManager->answerTimeCD)));
    // While this holds, the panels are switched on again every frame, so a panel hidden elsewhere
    // stays hidden only once the answer phase has ended or passed to the other parity.
    playing = puzzleManager->answer && puzzleManager->even == isEven;
    if (playing) {
        SetPanel(textAnswer1.get(), true);
        SetPanel(textAnswer2.get(), true);
        SetPanel(textQuestion.get(), true);
    }
}

void Room::ShowAnswer() {
    SetPanel(textQuestion.get(), false);
    auto& tweens = engine::TweenSystem::Of(world());
    if (splitter) {
        auto* wall = splitter->GetComponent<engine::Collider>();
        if (wall) wall->SetEnabled(false);
        // The obstacle goes on before the wall has risen, so path agents treat the divide as
        // closed from the start of the tween.
        SetSplitterObstacle(true);
        // The wall rises through the contestants without shoving them, then stands solid.
        engine::Ref<engine::Collider> wallRef(wall);
        tweens.LocalMoveYTo(splitter->transform(), splitterY + SplitterRise, 1).OnComplete([wallRef] {
            if (wallRef) wallRef->SetEnabled(true);
        });
    }
    // Colour 1 goes to the right side and colour 0 to the wrong one: trueSide 0 paints slots 1 and
    // 2 in that order, trueSide 1 paints slots 2 and 1.
    PaintScreen(1 + trueSide, 1);
    PaintScreen(2 - trueSide, 0);
    Invoke("DelayOpenDoor", DoorDelay);
    const size_t wrong = static_cast<size_t>(1 - trueSide);
    if (wrong < grounds.size() && grounds[wrong]) grounds[wrong]->SetActive(false);
    if (wrong < noGrounds.size() && noGrounds[wrong]) noGrounds[wrong]->SetActive(true);
}

void Room::DelayOpenDoor() {
    if (door) {
        // doorY is the open height, so this moves the door away from its closed place at doorY +
        // DoorRise. `open` turns true as the two-second move begins, not when it ends.
        engine::TweenSystem::Of(world()).LocalMoveYTo(door->transform(), doorY, 2);
        SetDoorObstacle(false);
    }
    open = true;
}

void Room::ResetState() {
    SetPanel(textAnswer1.get(), false);
    SetPanel(textAnswer2.get(), false);
    SetPanel(textQuestion.get(), false);
    auto& tweens = engine::TweenSystem::Of(world());
    if (splitter) tweens.LocalMoveYTo(splitter->transform(), splitterY, 1);
    SetSplitterObstacle(false);
    if (door) {
        tweens.LocalMoveYTo(door->transform(), doorY + DoorRise, 2);
        SetDoorObstacle(true);
    }
    // A door opening from the last answer must not undo the closing.
    CancelInvoke("DelayOpenDoor");
    open = false;
    PaintScreen(1, 2);
    PaintScreen(2, 2);
    // Both halves are restored whatever trueSide says, so this still works if a new question has
    // already changed it.
    for (auto& g : grounds)
        if (g) g->SetActive(true);
    for (auto& g : noGrounds)
        if (g) g->SetActive(false);
}

FOAM_REFLECT(Room, roomNumber, textAnswer1, textAnswer2, textQuestion, questionImage, splitter, door, grounds, noGrounds,
             trueSide, isEven, open, playing, doorY, splitterY, puzzleManager, screen, exit)
FOAM_METHODS(Room, ShowAnswer, DelayOpenDoor, ResetState)
