// game/player/ControlPlayer.h — the player's character: stick and camera input, movement, jumps and
// gravity through the character mover, the ground test, size, the speed-boost and shield timers, the
// safe-position trail and the teleport every other part uses to move the player.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/ParticleEffect.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Slider.h"

class FixedTouchField;
class Stats;

class ControlPlayer final : public engine::Behaviour {
public:
    static constexpr float FoamSurfaceCellSize = 2;
    static constexpr float KeyboardPressDepth = 0.56f;

    // ---- operations ----
    void CacheMainCamera();
    float GetMainCameraYaw();
    void ApplyScaleValue(float value, bool updateMovementValues);
    void OnSliderValueChanged(engine::Object* slider);  // bound to the size slider in the scene
    void AssignAnimationIDs();
    void GroundedCheck();
    bool IsGrounded();
    bool TryFindGroundBelowPlayer();
    engine::Vector3 GetFoamFootPosition() const;
    void Movement();
    void JumpAndGravity();
    void AnimatorParams();
    void CameraRotation();
    static float ClampAngle(float lfAngle, float lfMin, float lfMax);
    void Jump();  // request for the second jump, bound to a UI event
    void ResetCamTargetRotation();
    void EffFootStep() {}  // footstep events of the walk animation land here

    // Moving the player: disable the mover, place the character, enable the mover.
    void Teleport(engine::Vector3 pos);
    void SaveLastPosition(engine::Vector3 position);  // keys "lastPos*": where the next run starts
    void SavePos();
    void Revive();
    void BoostSpeed();
    void BoostSpeedReward();
    void UseShield();
    void UseShieldReward();
    void Hit();
    void Smash();
    void HammerToggle(bool active);
    // A smash that hits a hide-and-seek bot; that mini-game is not part of the game yet, so the hit
    // does nothing.
    void HitHideAndSeekBot(engine::GameObject& /*enemy*/) {}

    // Foam surfaces (ControlPlayerFoam.cpp): standing over a keyboard's key gaps counts as ground; the
    // foam step reacts to landings and steps.
    bool IsAboveKeyboardGap();
    void HandleFoamSurfaceAudio(bool wasGrounded);

    // ---- fields ----
    engine::Ref<FixedTouchField> TouchZone;
    engine::Ref<engine::CharacterController> _controller;
    engine::Ref<engine::Joystick> joystick;
    engine::Vector3 _direction;
    float _targetRotation = 0;
    float _rotationVelocity = 0;
    float RotationSmoothTime = 0.12f;
    engine::Ref<engine::Animator> anim;
    float targetSpeed = 0;
    float speed = 0;
    static float speedBooster;
    float scaleSpeed = 1;
    engine::Ref<engine::GameObject> VexloCameraTarget;
    float sensitivity = 0.1f;
    float TopClamp = 70;
    float BottomClamp = -30;
    float CameraAngleOverride = 0;
    bool LockCameraPosition = false;
    float _vexloTargetYaw = 180;
    float _vexloTargetPitch = 0;
    engine::Ref<engine::Transform> _mainCameraTransform;
    float JumpHeight = 2.5f;
    float jumpScale = 0;
    float Gravity = -15;
    float JumpTimeout = 0.5f;
    float FallTimeout = 0.15f;
    bool Grounded = false;
    float GroundedOffset = -0.14f;
    float GroundedRadius = 0.28f;
    engine::LayerMask GroundLayers;
    bool isDoubleJump = false;
    bool canDoubleJump = true;
    int32_t _animIDGrounded = 0, _animIDJump = 0, _animID2ndJump = 0, _animIDFreeFall = 0;
    float _verticalVelocity = 0;
    float _jumpTimeoutDelta = 0;
    float _fallTimeoutDelta = 0;
    bool Jumping = false;
    engine::Ref<Stats> stats;
    engine::Ref<engine::ParticleEffect> footTrail;

    bool foamSurfaceAudioEnabled = true;
    std::string foamSurfaceAudioResourceFolder = "FoamSurfaceAudio";
    float foamSurfaceSfxVolume = 1;
    float foamSurfaceMinMoveSpeed = 0.2f;
    float foamSurfaceSoundInterval = 0.16f;
    float foamSurfaceSearchRadius = 1.25f;
    float foamSurfaceVerticalTolerance = 1.2f;
    float foamSmallScaleMax = 0.75f;
    float foamLargeScaleMin = 1.25f;
    float bubblePopScale = 0.18f;
    float bubblePopDuration = 0.16f;
    float bubbleRecoverDelay = 3;
    float bubbleRecoverBlockedCheckInterval = 0.2f;
    float bubbleRecoverDuration = 0.35f;
    float keyboardReleaseGraceTime = 0.08f;
    float keyboardReleaseDuration = 0.18f;
    float keyboardGapGroundedRadius = 0.45f;
    float keyboardGapGroundedVerticalTolerance = 0.75f;

    bool wasGroundedForFoamAudio = false;
    float nextFoamSurfaceSoundTime = 0;
    float keyboardReleaseAllowedTime = 0;
    engine::Ref<engine::Transform> currentPressedKeyboard;
    float initialPlayerScale = 5;
    std::vector<engine::Ref<engine::Collider>> colliders;  // set in the scene; not read by the controller
    engine::LayerMask targetMask;
    float boxPos = 0;
    float boxX = 1, BoxY = 1, BoxZ = 1;
    engine::Ref<engine::ParticleEffect> smashEff;
    std::vector<engine::Vector3> movingPos;
    float timeBoostSpeed = 30;
    float timeShield = 30;
    engine::Ref<engine::Image> fillSpeed;
    engine::Ref<engine::Image> fillShield;
    engine::Ref<engine::GameObject> x2Speed;
    float moveHorizontal = 0;
    float moveVertical = 0;
    engine::Vector3 velocityTemp;
    bool _hasAnimator = false;
    engine::LayerMask floorLayer;
    engine::Ref<engine::GameObject> hammer;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    bool SpaceDown() const;
    std::vector<engine::Collider*> smashHits_;  // reused by Smash
};
