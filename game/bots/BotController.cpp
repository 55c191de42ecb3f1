#include "game/bots/BotController.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshPath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/economy/GameManager.h"
#include "game/events/EventDispatcherExtension.h"
#include "game/minigames/Room.h"
#include "game/minigames/SquidGameManager.h"
#include "game/minigames/bridge/GlassPanel.h"
#include "game/minigames/puzzle/PuzzleManager.h"
#include "game/state/Stats.h"

using Framework::EventDispatcher;
using Framework::EventDispatcherExtension;
using Framework::EventID;
using Framework::EventParam;

// ---- lifecycle -------------------------------------------------------------------------------------

void BotController::Start() {
    navMeshAgent = GetComponent<engine::NavMeshAgent>();
    if (navMeshAgent) {
        navMeshAgent->speed = 0;
        // Links are crossed by MoveAlongLink, so the agent waits on them for us.
        navMeshAgent->autoTraverseOffMeshLink = false;
    }
    animator = GetComponent<engine::Animator>();
    if (animator) {
        animator->SetFloat("Speed", 0);
        animator->SetEnabled(false);
    }
    stats = GetComponent<Stats>();
    gameManager = GameManager::instance;

    if (animator) animator->SetEnabled(true);
    if (navMeshAgent) navMeshAgent->speed = speed;
    if (stats && stats->gameFinished == 0) {
        auto* squid = gameManager ? dynamic_cast<SquidGameManager*>(gameManager->squidGameManager.get()) : nullptr;
        // A scene whose game manager does not name the red-light manager still has one to head for.
        if (!squid) squid = world().FindObjectOfType<SquidGameManager>();
        if (squid && squid->endPos1) target = squid->endPos1;
    }
}

void BotController::OnEnable() {
    auto& bus = EventDispatcher::Instance(world());
    bus.RegisterListener(EventID::Green, {this, &BotController::SetGreen});
    bus.RegisterListener(EventID::Red, {this, &BotController::SetRed});
    bus.RegisterListener(EventID::ReChoose, {this, &BotController::ChooseBridge});
    bus.RegisterListener(EventID::Answer, {this, &BotController::ChooseAnswer});
    bus.RegisterListener(EventID::Result, {this, &BotController::MoveOn});
}

void BotController::OnDisable() {
    if (!EventDispatcher::HasInstance(world())) return;
    auto& bus = EventDispatcher::Instance(world());
    bus.RemoveListener(EventID::Green, {this, &BotController::SetGreen});
    bus.RemoveListener(EventID::Red, {this, &BotController::SetRed});
    bus.RemoveListener(EventID::Answer, {this, &BotController::ChooseAnswer});
    bus.RemoveListener(EventID::Result, {this, &BotController::MoveOn});
    // The bridge registration stays: a bot switched off on the bridge still hears new choices when
    // it comes back. The bus holds it weakly, so a destroyed bot is never called.
    StopCoroutine(corDelaySetSpeed);  // a bot switched off mid-reaction starts afresh when back
    corDelaySetSpeed = {};
}

void BotController::Update() {
    if (!navMeshAgent || !navMeshAgent->enabled()) return;
    if (target) navMeshAgent->SetDestination(target->position());
    switch (stats ? stats->playing : 0) {
        case 3: UpdatePuzzleGame(); break;
        case 1: UpdateSquidGame(); break;
        default: CheckSpeed(); break;
    }
    UpdateAnimation();
}

// ---- movement --------------------------------------------------------------------------------------

bool BotController::CheckEndPath() const {
    if (!navMeshAgent || !navMeshAgent->enabled()) return true;
    return navMeshAgent->remainingDistance() <= navMeshAgent->stoppingDistance;
}

void BotController::CheckSpeed() {
    if (!navMeshAgent) return;
    navMeshAgent->speed = CheckEndPath() || (stats && stats->dead) ? 0.0f : speed;
}

void BotController::StopMoving() {
    if (navMeshAgent && navMeshAgent->enabled()) navMeshAgent->speed = 0;
}

bool BotController::CanReachPosition(engine::Vector2 position) const {
    if (!navMeshAgent) return false;
    engine::NavMeshPath path;
    if (!navMeshAgent->CalculatePath({position.x, position.y, 0}, path)) return false;
    return path.status == engine::NavMeshPathStatus::PathComplete;
}

void BotController::UpdateAnimation() {
    MoveAlongLink();
    if (!animator) return;
    float run = green ? navMeshAgent->velocity().magnitude() : FrozenRunSpeed;
    animator->SetFloat("Speed", run, SpeedDampTime, world().time().deltaTime);
}

void BotController::MoveAlongLink() {
    if (!navMeshAgent->isOnOffMeshLink()) return;
    engine::OffMeshLinkData link = navMeshAgent->currentOffMeshLinkData();
    engine::Vector3 end = link.endPos + engine::Vector3::up() * navMeshAgent->baseOffset;
    engine::Transform& t = transform();
    // MoveTowards lands exactly on the end point once it is within one step.
    t.SetPosition(engine::Vector3::MoveTowards(t.position(), end, navMeshAgent->speed * world().time().deltaTime));
    if (t.position() == end) navMeshAgent->CompleteOffMeshLink();
}

// ---- red light, green light ------------------------------------------------------------------------

void BotController::SetGreen(const EventParam&) { green = true; }

void BotController::SetRed(const EventParam&) { green = false; }

void BotController::UpdateSquidGame() {
    if (green && !(stats && stats->dead)) {
        navMeshAgent->isStopped = false;
        if (animator) animator->speed = 1;
        return;
    }
    if (!corDelaySetSpeed) corDelaySetSpeed = StartCoroutine(DelaySetSpeed());
}

engine::Coroutine BotController::DelaySetSpeed() {
    // Half the bots freeze on the next frame, the others within a second: the late ones get caught.
    int k = world().random().Range(0, 2);
    // While red the routine runs again each time it ends; only the reaction that freezes the bot is
    // worth a log line, not one per bot per frame.
    if (navMeshAgent && !navMeshAgent->isStopped) engine::Log("{}", k);
    if (k == 1)
        co_await engine::NextFrame{};
    else
        co_await engine::WaitForSeconds{world().random().Range(0.0f, 1.0f)};
    if (!(stats && stats->dead)) {
        if (animator) animator->speed = 0;
        if (navMeshAgent) navMeshAgent->isStopped = true;
    }
    corDelaySetSpeed = {};
}

// ---- glass bridge and puzzle rooms -----------------------------------------------------------------

void BotController::ChooseBridge(const EventParam& param) {
    if (param.has_value()) {
        // Only the bot that chose the broken panel, and only while it is still on that row.
        const int32_t* id = std::any_cast<int32_t>(&param);
        if (!id || *id != room * 10 + random || chooseRight) return;
    }
    StartCoroutine(ChooseBridgeCor());
}

bool BotController::PanelLooksBroken(int index) const {
    if (!chosenBridge || index < 0 || index >= chosenBridge->childCount()) return false;
    auto* panel = chosenBridge->GetChild(index).gameObject().GetComponent<GlassPanel>();
    return panel && panel->LooksBroken();
}

engine::Coroutine BotController::ChooseBridgeCor() {
    const uint32_t choice = ++bridgeChoice_;
    engine::Random& rng = world().random();
    co_await engine::WaitForSeconds{rng.Range(0.1f, 0.5f)};
    if (choice != bridgeChoice_) co_return;
    auto draw = [&] {
        random = rng.Range(0, 3);
        if (rng.Range(0, 4) == 0) random = rng.Range(0, 3);
    };
    draw();
    // A broken panel is plainly a hole: the bot draws again rather than walk into it. A row always
    // keeps its holding panel, so a few draws find a whole one.
    for (int tries = 0; tries < 16 && PanelLooksBroken(random); ++tries) draw();
    if (!chosenBridge || chosenBridge->childCount() < 3) co_return;
    engine::Transform& panel = chosenBridge->GetChild(random);
    if (panel.childCount() <= GlassPanel::FrontChild) {
        target = panel.childCount() > 0 ? &panel.GetChild(0) : &panel;
        co_return;
    }
    // Lined up in front of its panel first, so the walk across touches no other panel of the row.
    engine::Transform& front = panel.GetChild(GlassPanel::FrontChild);
    target = &front;
    constexpr float LinedUp = 0.6f;  // [Units: wu] horizontal distance to the front point
    for (;;) {
        co_await engine::NextFrame{};
        if (choice != bridgeChoice_) co_return;
        engine::Vector3 d = front.position() - transform().position();
        d.y = 0;
        if (d.magnitude() <= LinedUp && navMeshAgent && navMeshAgent->enabled()) break;
    }
    target = &panel.GetChild(GlassPanel::AcrossChild);
}

void BotController::ChooseAnswer(const EventParam&) {
    if (insideRoom < 0 || !navMeshAgent || !navMeshAgent->enabled()) return;
    StartCoroutine(ChooseAnswerCor());
}

engine::Coroutine BotController::ChooseAnswerCor() {
    engine::Random& rng = world().random();
    co_await engine::WaitForSeconds{rng.Range(0.2f, 1.0f)};
    if (navMeshAgent) navMeshAgent->speed = 0;
    co_await engine::WaitForSeconds{rng.Range(1.0f, 2.0f)};
    choosingAAnswer = true;
    if (navMeshAgent) navMeshAgent->speed = speed;
    currentRoom = insideRoom;
    // A bot that has fallen in this room before knows better.
    if (remember >= insideRoom) chooseWrong = false;
    Invoke("StopMoving", rng.Range(2.5f, 3.0f));
}

void BotController::MoveOn(const EventParam&) {
    choosingAAnswer = false;
    if (navMeshAgent) navMeshAgent->speed = speed * 1.5f;
    // On to the next room once the door opens; the closed door holds the bot back until then.
    if (roomInfo && roomInfo->exit && !(stats && stats->dead)) target = roomInfo->exit;
}

void BotController::UpdatePuzzleGame() {
    if (!choosingAAnswer || !roomInfo) return;
    const int side = chooseWrong ? 1 - roomInfo->trueSide : roomInfo->trueSide;
    if (side < 0 || side >= static_cast<int>(roomInfo->grounds.size())) return;
    engine::GameObject* ground = roomInfo->grounds[static_cast<size_t>(side)].get();
    if (ground && ground->transform().childCount() > 0) target = &ground->transform().GetChild(0);
}

// ---- trigger volumes -------------------------------------------------------------------------------

void BotController::OnTriggerEnter(engine::Collider& other) { EnterVolume(other); }

void BotController::OnTriggerStay(engine::Collider& other) { StayInVolume(other); }

void BotController::EnterVolume(engine::Component& volume) {
    if (!stats) return;
    const std::string& tag = volume.gameObject().tag();
    auto enterGate = [&](int32_t game, EventID event) {
        stats->playing = game;
        stats->checkpoint = transform().position();
        EventDispatcherExtension::PostEvent(*this, event);
    };
    if (tag == "Win") {
        stats->gameFinished = stats->playing;
        stats->playing = 0;
        stats->checkpoint = transform().position();
        if (stats->gameFinished == 0 && EventDispatcher::HasInstance(world())) {
            auto& bus = EventDispatcher::Instance(world());
            bus.RemoveListener(EventID::Green, {this, &BotController::SetGreen});
            bus.RemoveListener(EventID::Red, {this, &BotController::SetRed});
        }
    } else if (tag == "Gate1") {
        enterGate(1, EventID::Game1);
    } else if (tag == "Gate2") {
        enterGate(2, EventID::Game2);
        chooseRight = false;
        ChooseBridge({});
    } else if (tag == "Gate3") {
        enterGate(3, EventID::Game3);
    } else if (tag == "Gate4") {
        enterGate(4, EventID::Game4);
        world().Destroy(&gameObject());
    } else if (tag == "Room") {
        engine::Transform* parent = volume.transform().parent();
        Room* r = parent ? parent->gameObject().GetComponent<Room>() : nullptr;
        if (!r) return;
        insideRoom = r->roomNumber;
        roomInfo = r;
        if (navMeshAgent) navMeshAgent->speed = speed;
        engine::Log("Current room: {}", insideRoom);
    } else if (tag == "NoGround") {
        if (navMeshAgent) navMeshAgent->SetEnabled(false);
        if (auto* body = GetComponent<engine::Rigidbody>()) body->isKinematic = false;
        gameObject().SetLayer(FallingLayer);
        if (remember < currentRoom) remember = currentRoom;
        // Out of the rooms: once back at its checkpoint the bot starts again from the first room.
        if (roomInfo) {
            PuzzleManager* puzzle = roomInfo->puzzleManager.get();
            if (puzzle && puzzle->entry) target = puzzle->entry;
            roomInfo = nullptr;
            insideRoom = -1;
            choosingAAnswer = false;
        }
    }
    // "Abyss" is the player's; Stats handles "Trap" for bots as for the player.
}

void BotController::StayInVolume(engine::Component& volume) {
    const std::string& tag = volume.gameObject().tag();
    if (tag == "NoMini") {
        if (stats) stats->playing = 0;
    } else if (tag == "JumpDown") {
        // A bridge row holds its panels under child 2; the first of them is where the bot jumps to.
        if (!chosenBridge || chosenBridge->childCount() < 3) return;
        engine::Transform& landing = chosenBridge->GetChild(2);
        if (landing.childCount() < 1) return;
        target = &landing.GetChild(0);
    }
}

FOAM_REFLECT(BotController, speed, animator, navMeshAgent, stats, gameManager, target, green, room, random,
             chosenBridge, chooseRight, currentRoom, remember, roomInfo, insideRoom, choosingAAnswer, chooseWrong)
FOAM_METHODS(BotController, StopMoving, CheckSpeed, EffFootStep, GoToRoom, UpdateBridgeGame)
