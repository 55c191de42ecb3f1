// game/player/MainCamVexlaCustomize.h — the camera rig: follow distance by character size, and the
// follow switched off while the player is dead. While the game manager knows the player, the whole rig
// (distance, shoulder offset, arm) is sized from the body's current scale every frame, so the character
// fills the same part of the picture at every size and at every step of a size change; without a
// player the distance eases to the slider's size over `sizeEaseTime`.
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
    float sizeEaseTime = 0.3f;       // seconds to (nearly) reach a new distance with no player known
    float framingSize = 5;           // the size the body's shoulder offset and arm are set for; > 0

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void LateUpdate() override;

private:
    engine::Transform* PlayerBody();

    float lastScale_ = 0;  // the body's scale at the last LateUpdate; 0 before the first
    engine::Vector3 shoulderAtFramingSize_;
    float armAtFramingSize_ = 0;
};
