// game/player/MainCamVexlaCustomize.h — the camera rig: follow distance by character size (eased over
// `sizeEaseTime` when the size changes, so the character stays in frame), and the follow switched off
// while the player is dead.
#pragma once

#include <any>

#include "engine/core/Component.h"
#include "engine/render/ThirdPersonFollow.h"
#include "engine/render/VirtualCamera.h"

class MainCamVexlaCustomize final : public engine::Behaviour {
public:
    void ClearFollowTarget(const std::any& j);
    void PutBacKFollowTarget(const std::any& j);
    void ChangeCamWithScale();
    void OnSliderValueChanged(engine::Object* slider);

    engine::Ref<engine::ThirdPersonFollow> vexloCam;
    engine::Ref<engine::VirtualCamera> cam;
    float baseCameraDistance = 0;
    float targetCameraDistance = 0;  // where the distance is easing to
    float sizeEaseTime = 0.3f;       // seconds to (nearly) reach a new distance

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void LateUpdate() override;
};
