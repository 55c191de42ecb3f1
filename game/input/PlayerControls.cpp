/*
 * Polls the bindings and turns them into actions on the player. Awake loads the bindings; Update
 * then handles pause, size, boosters and attack each frame, while jump and look are only answered
 * as queries through JumpDown and LookDelta. Presses go through Down, which leaves out pad buttons
 * the UI has used, and holds go through Held.
 */
#include "game/input/PlayerControls.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/ui/EventSystem.h"
#include "game/economy/GameManager.h"
#include "game/player/ControlPlayer.h"
#include "game/state/Stats.h"
#include "game/ui/UIManager.h"

using namespace engine;

void PlayerControls::Awake() {
    if (!player) player = GetComponent<ControlPlayer>();
    // The bindings map the pad from here on; the engine's button-to-key aliases would double them.
    Input::Of(world()).gamepadButtonsAsKeys = false;
    std::vector<std::string> problems;
    bindings_.Load(Application::Of(world()).persistentDataPath(), problems);
    for (const std::string& p : problems) LogWarning("controls: {}", p);
}

bool PlayerControls::PadDown(GamepadButton button) const {
    if (!Input::Of(world()).GetGamepadButtonDown(button)) return false;
    return !EventSystem::Of(world()).NavigationUsed(button);
}

// Reads the pad state directly; the UI filter in PadDown applies to presses only.
bool PlayerControls::Held(Action action) const {
    const Input& in = Input::Of(world());
    const ControlBindings::Binding& b = bindings_.Get(action);
    if (in.GetKey(b.key)) return true;
    return std::any_of(b.pad.begin(), b.pad.end(), [&](GamepadButton p) { return in.GetGamepadButton(p); });
}

bool PlayerControls::Down(Action action) const {
    const ControlBindings::Binding& b = bindings_.Get(action);
    if (Input::Of(world()).GetKeyDown(b.key)) return true;
    return std::any_of(b.pad.begin(), b.pad.end(), [&](GamepadButton p) { return PadDown(p); });
}

bool PlayerControls::JumpDown() const { return Down(Action::Jump); }

Vector2 PlayerControls::LookDelta() const {
    Vector2 look = Input::Of(world()).lookAxes();
    // Unscaled time: the camera turns at the same rate whatever the frame rate or a slowed game.
    float step = bindings_.lookSpeed * world().time().unscaledDeltaTime;
    // With a look speed of 120, full deflection over a frame of 1/60 second turns the camera by 2
    // degrees.
    return {look.x * step, (bindings_.lookInvertY ? -look.y : look.y) * step};
}

void PlayerControls::Update() {
    // Handled ahead of the checks below, so the pause binding still works while the time scale is
    // 0 or the player is dead.
    if (Down(Action::Pause))
        if (UIManager* ui = UIManager::Of(world())) ui->gameObject().SendMessage("TogglePause");
    if (!GameManager::started || world().time().timeScale <= 0) return;
    ControlPlayer* cp = player.get();
    if (!cp) return;
    Stats* stats = cp->stats.get();
    if (stats && stats->dead) return;

    float dt = world().time().deltaTime;
    bool grow = Held(Action::Grow), shrink = Held(Action::Shrink);
    // Holding both grow and shrink cancels out, and the slider stays where it is.
    if (grow != shrink) ChangeSize(grow ? 1.0f : -1.0f, dt);
    if (Down(Action::SpeedBooster)) cp->BoostSpeed();
    if (Down(Action::ShieldBooster)) cp->UseShield();
    if (Down(Action::Attack)) Attack();
}

void PlayerControls::ChangeSize(float direction, float dt) {
    ControlPlayer* cp = player.get();
    // A missing player, stats or slider leaves the pointer null, so the single test below covers
    // the whole chain.
    Stats* stats = cp ? cp->stats.get() : nullptr;
    Slider* slider = stats ? stats->slider.get() : nullptr;
    // Only while the player could drag it: shown (outside the mini-games) and usable.
    if (!slider || !slider->gameObject().activeInHierarchy() || !slider->IsInteractable()) return;
    float range = slider->maxValue - slider->minValue;
    if (range <= 0) return;
    // The lower bound keeps a time of zero from dividing by zero. A slider from 0 to 3 with 1.5
    // seconds moves 2 units a second, so a frame of 0.02 seconds moves it by 0.04.
    float rate = range / std::max(sizeChangeTime, 0.01f);
    slider->SetValue(slider->value + direction * rate * dt);
}

void PlayerControls::Attack() {
    ControlPlayer* cp = player.get();
    UIManager* ui = UIManager::Of(world());
    // The hammer's button shows only while the hammer is held; otherwise it is a punch.
    if (ui && ui->smashBtn && ui->smashBtn->activeInHierarchy()) {
        cp->Hit();
        return;
    }
    // Also reached when there is no UI manager or no hammer button.
    gameObject().SendMessage("OnPressedPunchButton");
}

FOAM_REFLECT(PlayerControls, player, sizeChangeTime)
