// ControlPlayer: what the character does with foam surfaces (foot position, keyboard gaps, foam
// step sounds).
#include "game/player/ControlPlayer.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Text.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/audio/GlobalAudioPlayer.h"
#include "game/economy/GameManager.h"
#include "game/framework/ColorStr.h"
#include "game/player/FixedTouchField.h"
#include "game/player/JumpButton.h"
#include "game/state/Stats.h"
#include "game/ui/UIManager.h"

using namespace engine;

Vector3 ControlPlayer::GetFoamFootPosition() const {
    if (_controller && _controller->enabled()) {
        Bounds b = _controller->bounds();
        return {b.center.x, b.min().y + 0.05f, b.center.z};
    }
    return transform().position();
}

// No foam surfaces yet: key gaps are not ground.
bool ControlPlayer::IsAboveKeyboardGap() { return false; }

// No foam surfaces yet: nothing to sound.
void ControlPlayer::HandleFoamSurfaceAudio(bool /*wasGrounded*/) {}
