#include "game/player/MainCamVexlaCustomize.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/ui/Slider.h"
#include "game/economy/GameManager.h"
#include "game/events/EventDispatcher.h"

using namespace engine;
using Framework::EventDispatcher;
using Framework::EventHandler;
using Framework::EventID;

void MainCamVexlaCustomize::Awake() {
    cam = GetComponent<VirtualCamera>();
    vexloCam = GetComponent<ThirdPersonFollow>();
    if (vexloCam) baseCameraDistance = vexloCam->cameraDistance;
}

void MainCamVexlaCustomize::OnEnable() {
    EventDispatcher& bus = EventDispatcher::Instance(world());
    bus.RegisterListener(EventID::PlayerDie, EventHandler(this, &MainCamVexlaCustomize::ClearFollowTarget));
    bus.RegisterListener(EventID::PlayerBack, EventHandler(this, &MainCamVexlaCustomize::PutBacKFollowTarget));
}

void MainCamVexlaCustomize::OnDisable() {
    if (!EventDispatcher::HasInstance(world())) return;
    EventDispatcher& bus = EventDispatcher::Instance(world());
    bus.RemoveListener(EventID::PlayerDie, EventHandler(this, &MainCamVexlaCustomize::ClearFollowTarget));
    bus.RemoveListener(EventID::PlayerBack, EventHandler(this, &MainCamVexlaCustomize::PutBacKFollowTarget));
}

void MainCamVexlaCustomize::Start() { ChangeCamWithScale(); }

void MainCamVexlaCustomize::ClearFollowTarget(const std::any&) {
    if (cam) cam->SetEnabled(false);
}

void MainCamVexlaCustomize::PutBacKFollowTarget(const std::any&) {
    if (cam) cam->SetEnabled(true);
}

void MainCamVexlaCustomize::ChangeCamWithScale() {
    GameManager* gm = GameManager::instance.get();
    if (gm && &gm->world() != &world()) gm = nullptr;  // the manager of another world
    if (vexloCam && gm && gm->player) vexloCam->cameraDistance = baseCameraDistance * gm->player->transform().localScale().x;
}

void MainCamVexlaCustomize::OnSliderValueChanged(Object* sliderObject) {
    if (auto* slider = dynamic_cast<Slider*>(sliderObject); slider && vexloCam)
        vexloCam->cameraDistance = baseCameraDistance * slider->value;
}

FOAM_REFLECT(MainCamVexlaCustomize, vexloCam, cam, baseCameraDistance)
FOAM_METHODS(MainCamVexlaCustomize, ChangeCamWithScale, OnSliderValueChanged)
