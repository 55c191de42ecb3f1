// game/player/ControlPlayer.h — the player's character: stick and camera input, movement, jumps and
// gravity through the character mover, the ground test, size, the speed-boost and shield timers, the
// safe-position trail and the teleport every other part uses to move the player.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/ParticleEffect.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Slider.h"
#include "game/foam/FoamSurfaceTypes.h"

namespace engine {
class AudioClip;
}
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
    // Bound to the size slider in the scene: speed and jump take the new size at once, the character
    // (and with it the mover's capsule) eases to it over about `sizeEaseTime`.
    void OnSliderValueChanged(engine::Object* slider);
    // One step of the size easing. The character grows from its feet; it holds its size while the
    // bigger capsule would reach into something overhead or fill a gap too narrow for it, and goes on
    // once there is room. A wall on one side does not hold it: a short settling move after each step
    // lets the mover step out of it.
    void EaseScale(float dt);
    bool HasRoomFor(float scale);
    void AssignAnimationIDs();
    void GroundedCheck();
    bool IsGrounded();
    bool Grounded() const { return _grounded; }  // the ground test's result, registered read-only
    // For tests and benchmarks: stands in for the ground test until the next one runs (in Update, once the
    // game started).
    void SetGroundedForTest(bool grounded) { _grounded = grounded; }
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
    // The revive reward: hands over to the player's Stats, which decides where the player comes back
    // and restores the lives. Without one, only back onto the trail.
    void Revive();
    // The trail sample 10 back (about 4.5 s), or the first one when there are fewer; false when empty.
    bool TryGetTrailRevivePoint(engine::Vector3& point) const;
    void BoostSpeed();
    void BoostSpeedReward();
    void UseShield();
    void UseShieldReward();
    void Hit();
    void Smash();
    void HammerToggle(bool active);
    // A smash that hits a hide-and-seek bot: catches it unless it is already caught.
    void HitHideAndSeekBot(engine::GameObject& enemy);

    // ---- foam surfaces: bubbles that pop and keys that sink (game/foam/ControlPlayer*.cpp and
    // ControlPlayerFoam.cpp). Standing over a keyboard's key gaps counts as ground; the foam step of
    // every grounded frame pops, presses, releases and sounds what is under the feet.
    using FoamSurfaceKind = ::FoamSurfaceKind;
    using FoamSurfaceEntry = ::FoamSurfaceEntry;
    using FoamSurfaceState = ::FoamSurfaceState;
    using FoamSurfaceStatePtr = std::shared_ptr<FoamSurfaceState>;
    using BubbleRecoverAction = void (ControlPlayer::*)(engine::Transform*, const FoamSurfaceStatePtr&);
    // discovery: the per-scene grid index, name classification, the searches under the feet
    static void EnsureFoamSurfaceCache(engine::World& world);
    static void AddFoamSurfaceEntry(FoamSurfaceEntry entry, const engine::Bounds& bounds);
    static FoamSurfaceCell GetFoamSurfaceCell(engine::Vector3 position);
    bool TryFindFoamSurface(FoamSurfaceEntry& surface);
    bool TryFindFoamSurfaceFromTriggers(FoamSurfaceEntry& surface);
    bool TryFindFoamSurfaceFromCollider(FoamSurfaceEntry& surface);
    bool TryFindFoamSurfaceFromRenderers(FoamSurfaceEntry& surface);
    static bool TryGetFoamSurfaceKind(engine::Transform* transformToCheck, FoamSurfaceKind& kind,
                                      engine::Transform*& matchedTransform);
    static bool TryGetFlattenedBubbleSurface(engine::Transform* transformToCheck, engine::Transform*& matchedTransform);
    static bool IsKeyboardSurfaceName(std::string_view objectName);
    static bool IsBubbleWrapSurfaceName(std::string_view objectName);
    static bool IsFlattenedBubbleSurfaceName(std::string_view objectName);
    static std::string GetBubbleVariantName(const engine::Transform* surfaceTransform);
    // Ordinal, ASCII case-insensitive; false when `text` is none (a null view).
    static bool ContainsIgnoreCase(std::string_view text, std::string_view value);
    static bool StartsWithIgnoreCase(std::string_view text, std::string_view value);
    static bool EndsWithIgnoreCase(std::string_view text, std::string_view value);
    static FoamSurfaceStatePtr GetFoamSurfaceState(engine::Transform* surfaceTransform);  // null for none
    // bubbles
    bool TryAnimateFoamSurface(const FoamSurfaceEntry& surface);
    bool TryPopBubbleSurface(engine::Transform* surfaceTransform);
    static bool IsBubbleSurfacePopped(const engine::Transform* surfaceTransform);
    void PopBubbleWithFlattenedModel(engine::Transform* surfaceTransform, const FoamSurfaceStatePtr& state);
    void PopBubbleWithScaleFallback(engine::Transform* surfaceTransform, const FoamSurfaceStatePtr& state);
    void ScheduleBubbleRecover(engine::Transform* surfaceTransform, const FoamSurfaceStatePtr& state,
                               BubbleRecoverAction recoverAction);
    void TryStartBubbleRecover(engine::Transform* surfaceTransform, const FoamSurfaceStatePtr& state,
                               BubbleRecoverAction recoverAction);
    bool IsPlayerOnBubbleSurface(const FoamSurfaceState* state);
    static void SetRenderersEnabled(const std::vector<engine::Ref<engine::Renderer>>* renderers, bool enabled);
    static bool TryFindPairedFlattenedBubble(engine::Transform* sourceTransform, engine::Transform*& flattenedTransform);
    // keys
    bool TryPressKeyboardSurface(engine::Transform* surfaceTransform);
    static bool IsKeyboardSurfacePressed(const engine::Transform* surfaceTransform);
    static bool IsKeyboardSurfaceStillTouched(const engine::Transform* surfaceTransform);
    void ReleasePressedKeyboard(engine::Transform* stillPressedKeyboard);
    void ReleaseKeyboardSurface(engine::Transform* surfaceTransform);
    bool IsAboveKeyboardGap();
    void OnControllerColliderHit(engine::ControllerColliderHit& hit) override;
    // sounds
    void HandleFoamSurfaceAudio(bool wasGrounded);
    void OnLand();  // landing event of the character's animation
    bool TryPlayFoamSurfaceSound(const FoamSurfaceEntry& knownSurface, bool hasKnownSurface, bool force,
                                 bool suppressDefaultOnSurface);
    bool TryPlayFoamSurfaceSound(bool force, bool suppressDefaultOnSurface);
    bool PlayFoamSurfaceSound(const FoamSurfaceEntry& surface, bool ignoreCooldown);
    std::string GetFoamSurfaceSfxName(const FoamSurfaceEntry& surface) const;
    float GetFoamSurfaceScale(const engine::Transform* surfaceTransform) const;
    bool PlayFoamSurfaceResourceSound(const std::string& sfxName);
    std::shared_ptr<engine::AudioClip> LoadFoamSurfaceAudioClip(const std::string& clipName);

    static bool s_foamSurfaceCacheReady;
    static int32_t s_foamSurfaceCacheSceneHandle;
    static std::vector<FoamSurfaceEntry> s_foamSurfaceEntries;
    static std::vector<FoamSurfaceEntry> s_flatBubbleSurfaceEntries;
    // Per cell, the entries whose bounds overlap it, as indices into s_foamSurfaceEntries.
    static std::unordered_map<FoamSurfaceCell, std::vector<uint32_t>, FoamSurfaceCellHash> s_foamSurfaceCells;
    static std::unordered_map<const engine::Transform*, FoamSurfaceStatePtr> s_foamSurfaceStates;
    static std::unordered_map<std::string, std::shared_ptr<engine::AudioClip>> s_foamSurfaceAudioClips;
    static std::unordered_set<std::string> s_missingFoamSurfaceAudioClips;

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
    engine::Ref<engine::ParticleEffect> landingPuff;  // a puff of dust where the character lands
    float stepLength = 1.1f;     // units per footstep sound at size 1 (scaled with the size)
    float _footstepDelta = 0;    // seconds to the next footstep sound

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
    float sizeEaseTime = 0.3f;  // seconds for a slider size change to be (nearly, 95%) done; 0: at once
    float _targetScale = 0;     // the size being eased to; 0 while none is pending
    float _easedScale = 0;      // the scale the last easing step set: any other scale was set elsewhere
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
    void RecoverFlattenedBubble(engine::Transform* surfaceTransform, const FoamSurfaceStatePtr& state);
    void RecoverScaledBubble(engine::Transform* surfaceTransform, const FoamSurfaceStatePtr& state);
    static uint64_t s_foamSurfaceCacheWorldId;       // which world the index was built in
    // Flattened models by the cell of their position (indices into s_flatBubbleSurfaceEntries), so a
    // bubble looks for its partner among the models near it only.
    static std::unordered_map<FoamSurfaceCell, std::vector<uint32_t>, FoamSurfaceCellHash> s_flatBubbleCells;
    std::vector<engine::Collider*> foamTriggerHits_;  // reused by the trigger search
    std::vector<engine::Collider*> smashHits_;  // reused by Smash
    std::vector<engine::Collider*> roomHits_;  // reused by HasRoomFor
    bool _grounded = false;  // this frame's ground test (GroundedCheck); read through Grounded()
};
