#include "game/player/MainCamVexlaCustomize.h"

#include <cmath>

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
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
    if (vexloCam) {
        baseCameraDistance = vexloCam->cameraDistance;
        shoulderAtFramingSize_ = vexloCam->shoulderOffset;
        armAtFramingSize_ = vexloCam->verticalArmLength;
    }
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

Transform* MainCamVexlaCustomize::PlayerBody() {
    GameManager* gm = GameManager::instance.get();
    if (!gm || &gm->world() != &world() || !gm->player) return nullptr;  // none, or another world's
    return &gm->player->transform();
}

void MainCamVexlaCustomize::ChangeCamWithScale() {
    if (Transform* body = PlayerBody(); vexloCam && body) {
        vexloCam->cameraDistance = baseCameraDistance * body->localScale().x;
        targetCameraDistance = vexloCam->cameraDistance;
    }
}

void MainCamVexlaCustomize::OnSliderValueChanged(Object* sliderObject) {
    if (auto* slider = dynamic_cast<Slider*>(sliderObject); slider && vexloCam)
        targetCameraDistance = baseCameraDistance * slider->value;
}

void MainCamVexlaCustomize::LateUpdate() {
    if (!vexloCam) return;
    if (Transform* body = PlayerBody()) {
        // Whatever sets the size (the slider's easing, a checkpoint, a respawn), the distance is this
        // frame's: the character fills the same share of the picture at every step of a size change.
        float scale = body->localScale().x;
        vexloCam->cameraDistance = baseCameraDistance * scale;
        // The offsets shrink and grow with the rest: fixed ones would lift the camera over a small
        // character until its feet touched the bottom of the picture.
        float rigScale = framingSize > 0 ? scale / framingSize : 1.0f;
        vexloCam->shoulderOffset = shoulderAtFramingSize_ * rigScale;
        vexloCam->verticalArmLength = armAtFramingSize_ * rigScale;
        // The follow point (above the head) rises and sinks with the size. The body's damping is for
        // runs and jumps; a point that lagged a shrink would leave the camera high, looking past the
        // feet, so the part of its move that the size made is followed at once.
        if (cam && cam->follow && lastScale_ > 0 && scale > 0 && scale != lastScale_) {
            Vector3 fromBody = cam->follow->position() - body->position();
            vexloCam->ShiftDampingHistory(fromBody * (1.0f - lastScale_ / scale));
        }
        lastScale_ = scale;
        return;
    }
    if (targetCameraDistance <= 0) return;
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

FOAM_REFLECT(MainCamVexlaCustomize, vexloCam, cam, baseCameraDistance, targetCameraDistance, sizeEaseTime, framingSize)
FOAM_METHODS(MainCamVexlaCustomize, ChangeCamWithScale, OnSliderValueChanged)
