/*
 * Loads the quiz and runs it as a two-phase clock. Setup, called on Game3, deals shuffled
 * questions to the rooms, raises the gate and sets start, which lets Update run. Update counts
 * down one timer while it keeps the other full, with answer telling which; the wait timer ends in
 * WaitingForAnswer, the answer timer in OpenTheGate and a change of group.
 */
#include "game/minigames/puzzle/PuzzleManager.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/io/RecordFile.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/render/Material.h"
#include "engine/render/RenderAssets.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Text.h"
#include "game/bots/BotController.h"
#include "game/events/EventDispatcherExtension.h"
#include "game/minigames/Room.h"
#include "game/minigames/puzzle/Utilities.h"
#include "game/state/Stats.h"

using Framework::EventDispatcher;
using Framework::EventDispatcherExtension;
using Framework::EventID;

void PuzzleManager::Awake() {
    if (questions.empty() && !questionFile.empty()) LoadQuestions();
}

bool PuzzleManager::LoadQuestions() {
    std::string error;
    // Read into a separate list, so a failed load leaves questions untouched.
    std::vector<Question> loaded;
    if (!engine::io::LoadRecords(questionFile, loaded, error, &world())) {
        engine::LogError("puzzle questions: " + error);
        return false;
    }
    questions = std::move(loaded);
    return true;
}

void PuzzleManager::Start() {
    waitTimeCD = waitTime;
    answerTimeCD = answerTime;
    totalTime = waitTime + answerTime;
}

void PuzzleManager::OnEnable() {
    EventDispatcher::Instance(world()).RegisterListener(EventID::Game3, {this, &PuzzleManager::Setup});
}

void PuzzleManager::OnDisable() {
    if (!EventDispatcher::HasInstance(world())) return;
    EventDispatcher::Instance(world()).RemoveListener(EventID::Game3, {this, &PuzzleManager::Setup});
}

void PuzzleManager::Setup(const Framework::EventParam&) {
    // A repeated Game3 would reshuffle the questions and reset the rooms in mid-cycle.
    if (start) return;
    questions = Utilities::Shuffle(questions, world().random());
    if (questions.size() < rooms.size())
        engine::LogError("puzzle rooms: " + std::to_string(rooms.size()) + " rooms but only " +
                         std::to_string(questions.size()) + " questions; the rest stay blank");
    for (size_t i = 0; i < rooms.size(); ++i) {
        // True for odd indices, which are the even rooms when counted from 1: index 1 is the
        // second room.
        const bool isEven = i % 2 == 1;
        if (rooms[i] && i < questions.size()) rooms[i]->SetUpRoom(questions[i], isEven, static_cast<int>(i));
        engine::Log(std::string("Even ") + (isEven ? "True" : "False"));
    }
    // Must be read before the gate is raised: this is the open height, and MoveGate treats any y
    // above it as closed.
    gateY = gate ? gate->transform().position().y : 0;
    for (auto& r : rooms)
        if (r) r->ResetState();
    MoveGate(gateY + GateRise);
    start = true;
    SendContestants();
}

void PuzzleManager::SendContestants() {
    if (!entry) return;
    for (auto& bot : contestants)
        if (bot) bot->target = entry;
    // Emptied so that another call does not redirect bots already on their way.
    contestants.clear();
}

void PuzzleManager::Update() {
    if (!start) return;
    const float dt = world().time().deltaTime;
    // Shown only in the odd-index rooms' turn, rounded down: 14.9 reads 14.
    if (textGate) textGate->text = even ? std::to_string(static_cast<int>(std::floor(totalTime))) : "";
    if (totalTime > 0) totalTime -= dt;
    if (answer) {
        answerTimeCD -= dt;
        waitTimeCD = waitTime;
    } else {
        answerTimeCD = answerTime;
        waitTimeCD -= dt;
    }
    if (answerTimeCD <= 0) {
        // Must run before even flips, since it reads even to choose the rooms and decide about the
        // gate.
        OpenTheGate();
        answer = false;
        even = !even;
        // One group's turn spans both phases, by default 5 + 10 = 15 s.
        totalTime = waitTime + answerTime;
    }
    if (waitTimeCD <= 0) {
        answer = true;
        WaitingForAnswer();
    }
}

void PuzzleManager::MoveGate(float y) {
    if (!gate) return;
    // The gate takes 2 s to move, but the obstacle below switches at once.
    engine::TweenSystem::Of(world()).MoveYTo(gate->transform(), y, GateSeconds);
    // Contestants' paths stop at the closed gate.
    if (auto* obstacle = gate->GetComponent<engine::NavMeshObstacle>()) obstacle->SetEnabled(y > gateY);
}

void PuzzleManager::WaitingForAnswer() {
    // A gate opened after the odd-index turn stays open until here, one waiting phase later (5 s
    // by default).
    MoveGate(gateY + GateRise);
    gateOpen = false;
    for (auto& r : rooms)
        if (r) r->ResetState();
    // Done before the event is posted, so chooseWrong is already set when listeners react to
    // Answer.
    PickWrongAnswers();
    EventDispatcherExtension::PostEvent(*this, EventID::Answer);
}

void PuzzleManager::PickWrongAnswers() {
    for (BotController* bot : world().FindObjectsOfType<BotController>()) {
        if (bot->insideRoom < 0 || !bot->stats || bot->stats->playing != 3) continue;
        // Each bot draws for itself, so 0.33 is a chance and not an exact third: of 10 bots it may
        // be 2 or 5. Bots skipped above keep their earlier value.
        bot->chooseWrong = world().random().Range(0.0f, 1.0f) < wrongShare;
    }
}

void PuzzleManager::OpenTheGate() {
    if (even) {
        MoveGate(gateY);
        gateOpen = true;
        for (size_t i = 0; i < rooms.size(); ++i) {
            if (!rooms[i]) continue;
            if (i % 2 == 1)
                rooms[i]->ShowAnswer();
            else
                rooms[i]->ResetState();
        }
    } else {
        // Visits rooms 0, 2, 4 and so on; the gate is not opened after this group's turn.
        for (size_t i = 0; i < rooms.size(); i += 2)
            if (rooms[i]) rooms[i]->ShowAnswer();
    }
    // Posted last, when the rooms and gateOpen are up to date; even still names the group that has
    // just finished.
    EventDispatcherExtension::PostEvent(*this, EventID::Result);
}

FOAM_REFLECT(PuzzleManager, gate, rooms, checkpoint, endPos, questions, waitTime, answerTime, totalTime, textGate,
             waitTimeCD, answerTimeCD, answer, even, gateY, start, gateOpen, gates, colorScreen, questionFile, wrongShare,
             contestants, entry)
FOAM_METHODS(PuzzleManager, OpenTheGate, WaitingForAnswer, SendContestants)
