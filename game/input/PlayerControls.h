// game/input/PlayerControls.h — the desktop and gamepad controls of the player's character.
//
// Sits on the player's object next to ControlPlayer. Movement needs nothing from here: the left stick
// reaches the on-screen stick through Input::moveAxes (with its dead zone). This component adds what
// the touch screen does with buttons and drags: the right stick turns the camera, the jump binding
// jumps and double-jumps, grow / shrink move the size slider as a drag would (its listeners are told),
// the booster bindings use the speed and shield boosters, pause sends "TogglePause" to the UI manager,
// and attack punches (or swings the hammer while its button shows). Bindings come from the controls
// file in the save folder (ControlBindings); problems in it are logged as warnings.
//
// While the UI has a gamepad selection (engine/ui/EventSystem.h), the pad's South / East belong to it:
// a submit there does not also jump.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/input/ControlBindings.h"

class ControlPlayer;

class PlayerControls final : public engine::Behaviour {
public:
    using Action = ControlBindings::Action;

    // The jump binding went down this frame (key or pad), not counting a pad press the UI used.
    bool JumpDown() const;
    bool Held(Action action) const;
    bool Down(Action action) const;
    // Camera turn for this frame from the right stick: x = yaw, y = pitch (stick up looks up), degrees.
    engine::Vector2 LookDelta() const;

    const ControlBindings& bindings() const { return bindings_; }
    void SetBindings(const ControlBindings& b) { bindings_ = b; }

    engine::Ref<ControlPlayer> player;  // empty: the ControlPlayer on this object
    float sizeChangeTime = 1.5f;        // seconds to cross the whole size slider [Limit: > 0]

protected:
    void Awake() override;
    void Update() override;

private:
    bool PadDown(engine::GamepadButton button) const;
    void ChangeSize(float direction, float dt);
    void Attack();

    ControlBindings bindings_;
};
