#include "game/player/MainCamVexlaCustomize.h"

#include <cmath>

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
    if (vexloCam && gm && gm->player) {
        vexloCam->cameraDistance = baseCameraDistance * gm->player->transform().localScale().x;
        targetCameraDistance = vexloCam->cameraDistance;
    }
}

void MainCamVexlaCustomize::OnSliderValueChanged(Object* sliderObject) {
    if (auto* slider = dynamic_cast<Slider*>(sliderObject); slider && vexloCam)
        targetCameraDistance = baseCameraDistance * slider->value;
}

void MainCamVexlaCustomize::LateUpdate() {
    if (!vexloCam || targetCameraDistance <= 0) return;
    float& d = vexloCam->cameraDistance;
    if (sizeEaseTime <= 0) {
        d = targetCameraDistance;
        return;
    }
    // Exponential approach: 95% of the way in `sizeEaseTime`, on real time so a pause does not hold it.
    float dt = world().time().unscaledDeltaTime;
    float k = 1.0f - std::exp(-3.0f * dt / sizeEaseTime);
    d += (targetCameraDistance - d) * k;
    if (std::abs(targetCameraDistance - d) < 0.001f) d = targetCameraDistance;
}

FOAM_REFLECT(MainCamVexlaCustomize, vexloCam, cam, baseCameraDistance, targetCameraDistance, sizeEaseTime)
FOAM_METHODS(MainCamVexlaCustomize, ChangeCamWithScale, OnSliderValueChanged)
