/*
 * Drives the player character: size, running, jumping, falling and the look direction. Each Update
 * eases the size, then, once the game has started, runs the boost and shield timers, checks the
 * ground, moves and finally works out the vertical velocity. That order matters: GroundedCheck
 * sets _grounded for JumpAndGravity, and the _verticalVelocity which JumpAndGravity leaves behind
 * is applied by Movement in the next frame. Size feeds into running speed and jump height through
 * ApplyScaleValue. LateUpdate turns the camera target after the movement is done.
 */
#include "game/player/ControlPlayer.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Text.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/audio/GlobalAudioPlayer.h"
#include "game/economy/GameManager.h"
#include "game/framework/ColorStr.h"
#include "game/input/PlayerControls.h"
#include "game/player/FixedTouchField.h"
#include "game/player/JumpButton.h"
#include "game/state/SavedKeys.h"
#include "game/state/Stats.h"
#include "game/ui/UIManager.h"

using namespace engine;

// Static, so one value serves every ControlPlayer. It multiplies both the acceleration and the top
// speed; above 1 it means a boost is running, and Update puts it back to 1 when the time is up.
float ControlPlayer::speedBooster = 1;

namespace {
const int kAnimSpeed = Animator::StringToHash("Speed");
constexpr float kSettleDistance = 0.01f;  // units: above the mover's minimum move, too short to see
}

void ControlPlayer::Awake() {
    _controller = GetComponent<CharacterController>();
    anim = GetComponent<Animator>();
    stats = GetComponent<Stats>();
    CacheMainCamera();
    // A player who has not yet made the character small with the size slider starts big.
    initialPlayerScale = SavedKeys::Get(world(), SavedKeys::Tut0) != 0 ? 2.0f : 5.0f;
    // False here because jumpScale receives the unscaled jump height only in Start; deriving
    // JumpHeight earlier would spoil the value Start copies.
    ApplyScaleValue(initialPlayerScale, false);
}

void ControlPlayer::Start() {
    // Must come before the ApplyScaleValue call below, which overwrites JumpHeight with a value
    // derived from this copy.
    jumpScale = JumpHeight;
    World& w = world();
    Vector3 p = transform().position();
    Teleport({SavedKeys::Get(w, SavedKeys::LastPosX, p.x), SavedKeys::Get(w, SavedKeys::LastPosY, p.y),
              SavedKeys::Get(w, SavedKeys::LastPosZ, p.z)});
    ApplyScaleValue(initialPlayerScale, true);
    AssignAnimationIDs();
    anim = GetComponent<Animator>();
    _hasAnimator = static_cast<bool>(anim);
    _jumpTimeoutDelta = JumpTimeout;
    _fallTimeoutDelta = FallTimeout;
    movingPos.clear();
    Invoke("SavePos", 0.5f);
}

void ControlPlayer::Update() {
    // On the real clock, like the camera rig's distance, so the two ease together.
    EaseScale(world().time().unscaledDeltaTime);
    // Before the game starts only the size easing runs; timers, ground check, movement and gravity
    // all wait.
    if (!GameManager::started) return;
    float dt = world().time().deltaTime;
    Stats* s = stats.get();

    if (UIManager* ui = UIManager::Of(world()); ui && ui->squidGameUI)
        ui->squidGameUI->SetActive(s && s->playing == 1);

    // A boost lasts 30 s and the bar shows the share left: 15 s gives 0.5. The other branch both
    // ends a boost and rearms the timer on each frame without one, so setting speedBooster above 1
    // is enough to start a full 30 s.
    if (speedBooster > 1 && timeBoostSpeed > 0) {
        timeBoostSpeed -= dt;
        if (fillSpeed) fillSpeed->fillAmount = timeBoostSpeed / 30.0f;
        if (x2Speed) x2Speed->SetActive(true);
        if (footTrail) footTrail->gameObject().SetActive(false);
    } else {
        if (footTrail) footTrail->gameObject().SetActive(true);
        if (x2Speed) x2Speed->SetActive(false);
        if (fillSpeed) fillSpeed->fillAmount = 0;
        timeBoostSpeed = 30;
        speedBooster = 1;
    }

    // Same pattern as the boost: isUsingShield starts the countdown, and the branch for no shield
    // keeps the timer at a full 30 s for the next use.
    if (s && s->isUsingShield && timeShield > 0) {
        timeShield -= dt;
        if (fillShield) fillShield->fillAmount = timeShield / 30.0f;
    } else {
        if (s && s->shieldEff) s->shieldEff->Stop();
        if (fillShield) fillShield->fillAmount = 0;
        timeShield = 30;
        if (s) s->isUsingShield = false;
    }

    if (_controller && _controller->enabled()) {
        GroundedCheck();
        // During the Attack state Movement is skipped entirely, and with it the only Move that
        // carries running and falling, so the character stays in place while JumpAndGravity goes
        // on updating the vertical velocity.
        if (anim && anim->GetCurrentAnimatorStateInfo(0).IsName("Attack")) anim->SetFloat(kAnimSpeed, 0);
        else Movement();
    }
    JumpAndGravity();
}

void ControlPlayer::LateUpdate() {
    // The touch field is required even for the gamepad look, which is added inside CameraRotation.
    if (TouchZone && VexloCameraTarget) CameraRotation();
}

void ControlPlayer::CacheMainCamera() {
    if (Camera* main = Camera::main(world())) _mainCameraTransform = &main->transform();
}

float ControlPlayer::GetMainCameraYaw() {
    // Looks the camera up again if none was found in Awake.
    if (!_mainCameraTransform) CacheMainCamera();
    if (!_mainCameraTransform) return _targetRotation;
    return _mainCameraTransform->eulerAngles().y;
}

void ControlPlayer::ApplyScaleValue(float value, bool updateMovementValues) {
    transform().SetLocalScale({value, value, value});
    // Set without notifying, otherwise the slider would call back into OnSliderValueChanged and
    // start an ease.
    if (Stats* s = stats.get(); s && s->player && s->slider) s->slider->SetValueWithoutNotify(value);
    if (updateMovementValues) {
        scaleSpeed = value;
        // Always computed from the unscaled jumpScale, so repeated calls do not compound. Size 2
        // gives the original height, size 5 gives 2.5 times as much.
        JumpHeight = jumpScale * value * 0.5f;
    }
}

void ControlPlayer::OnSliderValueChanged(Object* sliderObject) {
    auto* slider = dynamic_cast<Slider*>(sliderObject);
    if (!slider) return;
    float from = transform().localScale().x;
    ApplyScaleValue(slider->value, true);
    // With easing switched off, or with no change in size, the value applied above is final, and
    // any ease still under way is cancelled.
    if (sizeEaseTime <= 0 || from == slider->value) {
        _targetScale = 0;
        return;
    }
    // The speed and jump are the new size's already; the body follows from where it was.
    transform().SetLocalScale({from, from, from});
    _targetScale = slider->value;
    // Remembers the scale the ease itself last saw, so that EaseScale can recognise a change made
    // by other code.
    _easedScale = from;
}

void ControlPlayer::EaseScale(float dt) {
    // A target of 0 means that no ease is in progress.
    if (_targetScale <= 0) return;
    float current = transform().localScale().x;
    if (current != _easedScale) {
        // Set elsewhere meanwhile (a checkpoint, a respawn): that size holds.
        _targetScale = 0;
        return;
    }
    // The camera rig eases its distance by the same law, so the two stay in step.
    float k = sizeEaseTime > 0 ? 1.0f - std::exp(-3.0f * dt / sizeEaseTime) : 1.0f;
    float next = current + (_targetScale - current) * k;
    // The curve only approaches its target, so the last 0.001 is snapped; otherwise the ease would
    // not end cleanly.
    if (std::abs(_targetScale - next) < 0.001f) next = _targetScale;
    // Blocked growth is postponed, not dropped: _targetScale stays set and the next frame tries
    // again. Shrinking needs no room and is not checked.
    if (next > current && !HasRoomFor(next)) return;
    transform().SetLocalScale({next, next, next});
    _easedScale = next;
    if (next == _targetScale) _targetScale = 0;
    // Only a move lets the mover step out of a wall the bigger capsule reaches into, and a character
    // standing still makes none of its own: a short one down, onto the ground it stands on.
    if (next > current && _controller && _controller->enabled()) _controller->Move({0, -kSettleDistance, 0});
}

// The capsule's feet are at the transform's origin, so scaling keeps them where they are and the
// character never grows into the floor. The capsule at `scale` is probed at its lower sphere, its
// middle and its upper sphere: anything reaching in from above, or from two opposite sides (a gap too
// narrow for the new size), leaves no room; one wall beside it does, the settling move steps out of it.
bool ControlPlayer::HasRoomFor(float scale) {
    CharacterController* c = _controller.get();
    if (!c || !c->enabled()) return true;
    float r = std::abs(c->radius()) * scale;
    // A capsule cannot be shorter than its two end spheres. With height 1.8 and radius 0.3 at
    // scale 2, r is 0.6, h is 3.6 and the outer probes sit 1.2 above and below the centre.
    float h = std::max(c->height() * scale, 2 * r);
    Vector3 centre = transform().position() + transform().rotation() * (c->center() * scale);
    Vector3 up{0, h * 0.5f - r, 0};
    std::vector<Collider*>& hits = roomHits_;
    // Kept across all three probes, so a wall at the feet and one opposite at head height also
    // count as a gap that is too narrow.
    Vector3 firstSide;
    bool hasSide = false;
    for (Vector3 at : {centre - up, centre, centre + up}) {
        Physics::OverlapSphere(world(), at, r, hits, Physics::AllLayers, QueryTriggerInteraction::Ignore);
        for (Collider* col : hits) {
            // Triggers do not block, and the player's own colliders would otherwise always be
            // found.
            if (col->isTrigger() || col->GetComponentInParent<ControlPlayer>() == this) continue;
            Vector3 toward = col->ClosestPoint(at) - at;
            float distance = toward.magnitude();
            // Half the distance corresponds to 30 degrees: a contact steeper than that above the
            // probe is a ceiling, one steeper than that below is ground, and those between are
            // walls. A closest point equal to the probe centre means the centre lies inside the
            // collider.
            if (distance < 1e-4f || toward.y > 0.5f * distance) return false;  // inside it, or a ceiling
            if (toward.y < -0.5f * distance) continue;                           // ground
            Vector3 side = Vector3{toward.x, 0, toward.z}.normalized();
            // Later walls are compared with the first one found; a dot product below -0.5 means
            // that the two directions are more than 120 degrees apart.
            if (!hasSide) {
                firstSide = side;
                hasSide = true;
            } else if (Vector3::Dot(side, firstSide) < -0.5f) {
                return false;
            }
        }
    }
    return true;
}

void ControlPlayer::AssignAnimationIDs() {
    _animIDGrounded = Animator::StringToHash("Grounded");
    _animIDJump = Animator::StringToHash("Jump");
    _animID2ndJump = Animator::StringToHash("2ndJump");
    _animIDFreeFall = Animator::StringToHash("FreeFall");
}

void ControlPlayer::GroundedCheck() {
    Vector3 p = transform().position();
    Vector3 spherePosition{p.x, p.y - GroundedOffset, p.z};
    Stats* s = stats.get();
    // This sphere does not decide whether the player is grounded: touching anything in
    // GroundLayers kills a living player who has no shield. Grounding comes from IsGrounded below.
    if (Physics::CheckSphere(world(), spherePosition, GroundedRadius, GroundLayers.value) && s && !s->dead &&
        !s->isUsingShield)
        s->Die();
    bool wasGrounded = _grounded;
    _grounded = IsGrounded();
    if (!_grounded && footTrail) footTrail->Play();
    if (_grounded && !wasGrounded && _verticalVelocity < -2 && !(s && s->dead)) {
        // A real landing (not a step off a kerb): the puff and its thump.
        if (landingPuff) landingPuff->Play();
        GlobalAudioPlayer::PlaySFXAtPosition("OnLand", p);
    }
    // Footsteps while running on the ground, one per stride of the character's size.
    _footstepDelta -= world().time().deltaTime;
    if (_grounded && speed > 1 && _footstepDelta <= 0 && !(s && s->dead)) {
        GlobalAudioPlayer::PlaySFXAtPosition("Footstep", p);
        // Seconds until the next step, stride length over speed: stepLength 1 at size 2 and speed
        // 10 gives 0.2 s. The test for speed above 1 also keeps this division away from zero.
        _footstepDelta = stepLength * transform().localScale().x / speed;
    }
    HandleFoamSurfaceAudio(wasGrounded);
    if (_hasAnimator) anim->SetBool(_animIDGrounded, _grounded);
}

// Any one of the three tests is enough, and a later one runs only when those before it fail, so
// the casts are saved while the mover itself reports contact.
bool ControlPlayer::IsGrounded() {
    if (_controller && _controller->isGrounded()) return true;
    if (TryFindGroundBelowPlayer()) return true;
    return IsAboveKeyboardGap();
}

bool ControlPlayer::TryFindGroundBelowPlayer() {
    CharacterController* c = _controller.get();
    // The minimum values keep the probe usable for a very small controller or step offset.
    float probe = std::max({GroundedRadius, c ? 0.95f * c->radius() : GroundedRadius, 0.25f});
    float reach = c ? std::max(c->stepOffset + 0.1f, 0.35f) : 0.5f;
    // The sphere starts with its lowest point 0.05 above the feet. With probe 0.25 and reach 0.35
    // it travels 0.6 and so finds ground down to 0.55 below them.
    Vector3 origin = GetFoamFootPosition() + Vector3{0, probe + 0.05f, 0};
    RaycastHit hit;
    if (!Physics::SphereCast(world(), origin, probe, Vector3::down(), hit, probe + reach, Physics::AllLayers,
                             QueryTriggerInteraction::Ignore))
        return false;
    Collider* col = hit.collider;
    if (!col || col->isTrigger()) return false;
    if (col->GetComponentInParent<ControlPlayer>() == this) return false;
    // Accepts any surface that faces upwards at least slightly, up to a slope of about 84 degrees;
    // walls and undersides do not count.
    return hit.normal.y > 0.1f;
}

void ControlPlayer::Movement() {
    float dt = world().time().deltaTime;
    float h = joystick ? joystick->Horizontal() : 0;
    float v = joystick ? joystick->Vertical() : 0;
    Vector2 keys = Input::Of(world()).moveAxes();
    // The keys are read only when no joystick is assigned; the two are not added together.
    if (!joystick) {
        h = keys.x;
        v = keys.y;
    }
    moveHorizontal = h;
    moveVertical = v;
    _direction = {h, _verticalVelocity, v};
    bool hasInput = h * h + v * v >= 1e-10f;
    Stats* s = stats.get();
    bool dead = s && s->dead;

    if (hasInput && !dead) {
        // Pushing forward gives 0 degrees and pushing right gives 90, relative to the camera:
        // right with a camera yaw of 30 gives 120.
        _targetRotation = std::atan2(h, v) * Mathf::Rad2Deg + GetMainCameraYaw();
        float y = transform().eulerAngles().y;
        float d = _targetRotation - y;
        // Wraps the difference so that the turn takes the short way round. From yaw 350 to 10 the
        // raw difference is -340, which becomes 20, so the target is 370 and the body turns 20
        // degrees through north.
        d = Mathf::Clamp(d - std::floor(d / 360.0f) * 360.0f, 0.0f, 360.0f);
        if (d > 180.0f) d -= 360.0f;
        float target = y + d;
        float smooth = std::max(RotationSmoothTime, 0.0001f);
        // Critically damped smoothing, with k approximating e^-x. _rotationVelocity carries the
        // turning speed from frame to frame, so the turn starts and ends softly.
        float omega = 2.0f / smooth;
        float x = omega * dt;
        float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
        float c = -d;
        float t = (_rotationVelocity + omega * c) * dt;
        _rotationVelocity = (_rotationVelocity - omega * t) * k;
        float yaw = target + (c + t) * k;
        // The step went past the target, so it stops there instead of swinging back.
        if ((target - y > 0.0f) == (yaw > target)) {
            yaw = target;
            _rotationVelocity = 0;
        }
        transform().SetRotation(Quaternion::Euler(0, yaw, 0));
    }
    // Uses the wanted direction, not the smoothed yaw: the character runs the new way at once
    // while its body is still turning.
    Vector3 heading = Quaternion::Euler(0, _targetRotation, 0) * Vector3::forward();

    // Speed builds up a step per frame and falls to 0 as soon as the input ends. Its cap grows
    // with size and boost: targetSpeed 10 at size 5 with a boost of 2 allows 30.
    if (hasInput) speed += 0.5f * speedBooster;
    else if (speed > 0) speed = 0;
    if (dead) speed = 0;
    else speed = Mathf::Clamp(speed, 0.0f, (targetSpeed + scaleSpeed) * speedBooster);
    if (!dead) AnimatorParams();

    // Running and falling go into a single Move; speeds are per second, hence the factor dt on
    // both.
    velocityTemp = heading * (speed * dt) + Vector3{0, _verticalVelocity * dt, 0};
    if (_controller) _controller->Move(velocityTemp);
}

// The jump key: Space, or the player's own jump bindings (key and gamepad) when the controls are there.
bool ControlPlayer::SpaceDown() const {
    if (const PlayerControls* controls = GetComponent<PlayerControls>()) return controls->JumpDown();
    return Input::Of(world()).GetKeyDown(KeyCode::Space);
}

void ControlPlayer::JumpAndGravity() {
    float dt = world().time().deltaTime;
    Stats* s = stats.get();
    bool dead = s && s->dead;
    if (_grounded) {
        _fallTimeoutDelta = FallTimeout;
        if (_hasAnimator) {
            anim->SetBool(_animIDJump, false);
            anim->SetBool(_animIDFreeFall, false);
        }
        // A steady push onto the ground, also for a character that has stood still since it spawned:
        // only a mover that moves meets what comes at it (a spinner's bar) or finds the ground gone.
        if (_verticalVelocity <= 0) _verticalVelocity = -15;
        JumpButton* button = JumpButton::ins.get();
        bool held = button && button->pressing;
        if (!dead && _jumpTimeoutDelta <= 0 && (held || SpaceDown())) {
            Log(text::Bool(held));
            GlobalAudioPlayer::PlaySFXAtPosition("Jump", transform().position());
            // Under constant gravity this start speed rises 1.5 times JumpHeight: height 2 and
            // gravity -15 give the root of 90, about 9.5. Gravity must be negative, or the root
            // has no real value.
            _verticalVelocity = std::sqrt(JumpHeight * -3.0f * Gravity);
            // Marks the second jump as available; it is spent in the air and granted again only by
            // a jump from the ground.
            isDoubleJump = true;
            if (_hasAnimator) anim->SetBool(_animIDJump, true);
            // Drops the button press that led to this jump, so that it does not trigger the second
            // one as well.
            Jumping = false;
            Log("1fffffffffffffffffffffff1");
        }
    } else {
        if (!dead && isDoubleJump && (Jumping || SpaceDown()) && canDoubleJump) {
            isDoubleJump = false;
            // Slightly weaker than the first jump, and it replaces the current vertical velocity,
            // so the height gained does not depend on how fast the player was falling.
            _verticalVelocity = std::sqrt(JumpHeight * -2.5f * Gravity);
            if (_hasAnimator) anim->SetTrigger(_animID2ndJump);
        }
        _jumpTimeoutDelta = JumpTimeout;
        if (!dead) {
            // For FallTimeout seconds after leaving the ground the vertical velocity stays as it
            // was; only then does gravity act. A dead player's velocity is left unchanged.
            if (_fallTimeoutDelta >= 0) {
                _fallTimeoutDelta -= dt;
            } else {
                _verticalVelocity += Gravity * dt;
                if (_hasAnimator) anim->SetBool(_animIDFreeFall, true);
            }
        }
        // A press counts for one airborne frame only; one that could not be used does not linger
        // until a later jump.
        Jumping = false;
    }
}

void ControlPlayer::AnimatorParams() {
    if (!anim) return;
    Stats* s = stats.get();
    if (s && s->playing == 1) {
        // While playing is 1 a character that stops freezes in its current pose instead of going
        // to idle, and the speed parameter is damped when it runs. In other states the animation
        // always plays.
        if (speed < 1) {
            anim->speed = 0;
        } else {
            anim->SetFloat(kAnimSpeed, speed, 0.1f, world().time().deltaTime);
            anim->speed = 1;
        }
    } else {
        anim->speed = 1;
        anim->SetFloat(kAnimSpeed, speed);
    }
}

void ControlPlayer::CameraRotation() {
    // The angles accumulate in fields and are written to the target as a whole, so the pitch
    // limits apply to the total and not to a single drag.
    _vexloTargetYaw += TouchZone->TouchDist.x * sensitivity;
    _vexloTargetPitch -= TouchZone->TouchDist.y * sensitivity;
    if (const PlayerControls* controls = GetComponent<PlayerControls>()) {
        Vector2 look = controls->LookDelta();  // the right stick, as a drag would turn it
        _vexloTargetYaw += look.x;
        _vexloTargetPitch -= look.y;
    }
    // The limits are the whole float range, so for yaw only the wrap inside ClampAngle has an
    // effect.
    _vexloTargetYaw = ClampAngle(_vexloTargetYaw, std::numeric_limits<float>::lowest(), std::numeric_limits<float>::max());
    _vexloTargetPitch = ClampAngle(_vexloTargetPitch, BottomClamp, TopClamp);
    VexloCameraTarget->transform().SetRotation(
        Quaternion::Euler(_vexloTargetPitch + CameraAngleOverride, _vexloTargetYaw, 0));
}

float ControlPlayer::ClampAngle(float lfAngle, float lfMin, float lfMax) {
    // Takes off one full turn at most, 370 becoming 10 and -365 becoming -5, which suffices while
    // a single frame adds less than a turn.
    if (lfAngle < -360.0f) lfAngle += 360.0f;
    if (lfAngle > 360.0f) lfAngle -= 360.0f;
    return Mathf::Clamp(lfAngle, lfMin, lfMax);
}

// Only records the press. JumpAndGravity uses it for the second jump; a jump from the ground reads
// the held button or the jump key instead.
void ControlPlayer::Jump() { Jumping = true; }

// Only the stored angles are cleared; the camera target itself turns at the next CameraRotation.
void ControlPlayer::ResetCamTargetRotation() {
    _vexloTargetYaw = 0;
    _vexloTargetPitch = 0;
}

FOAM_REFLECT(ControlPlayer, TouchZone, _controller, joystick, _direction, _targetRotation, _rotationVelocity,
             RotationSmoothTime, anim, targetSpeed, speed, scaleSpeed, VexloCameraTarget, sensitivity,
             TopClamp, BottomClamp, CameraAngleOverride, LockCameraPosition, _vexloTargetYaw,
             _vexloTargetPitch, _mainCameraTransform, JumpHeight, jumpScale, Gravity, JumpTimeout,
             FallTimeout, GroundedOffset, GroundedRadius, GroundLayers, isDoubleJump,
             canDoubleJump, _animIDGrounded, _animIDJump, _animID2ndJump, _animIDFreeFall,
             _verticalVelocity, _jumpTimeoutDelta, _fallTimeoutDelta, Jumping, stats, footTrail, landingPuff, stepLength, _footstepDelta,
             foamSurfaceAudioEnabled, foamSurfaceAudioResourceFolder, foamSurfaceSfxVolume,
             foamSurfaceMinMoveSpeed, foamSurfaceSoundInterval, foamSurfaceSearchRadius,
             foamSurfaceVerticalTolerance, foamSmallScaleMax, foamLargeScaleMin, bubblePopScale,
             bubblePopDuration, bubbleRecoverDelay, bubbleRecoverBlockedCheckInterval,
             bubbleRecoverDuration, keyboardReleaseGraceTime)
FOAM_REFLECT(ControlPlayer, keyboardReleaseDuration, keyboardGapGroundedRadius, keyboardGapGroundedVerticalTolerance,
             wasGroundedForFoamAudio, nextFoamSurfaceSoundTime, keyboardReleaseAllowedTime, currentPressedKeyboard,
             initialPlayerScale, sizeEaseTime, _targetScale, _easedScale, colliders, targetMask, boxPos, boxX, BoxY, BoxZ, smashEff, movingPos, timeBoostSpeed,
             timeShield, fillSpeed, fillShield, x2Speed, moveHorizontal, moveVertical, velocityTemp, _hasAnimator,
             floorLayer, hammer)
FOAM_PROPERTIES(ControlPlayer, Grounded)
FOAM_METHODS(ControlPlayer, Jump, ResetCamTargetRotation, EffFootStep, SavePos, Revive, BoostSpeed, BoostSpeedReward,
             UseShield, UseShieldReward, Hit, Smash, HammerToggle, OnSliderValueChanged)
