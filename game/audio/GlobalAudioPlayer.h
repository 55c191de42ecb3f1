// game/audio/GlobalAudioPlayer.h — the static facade every part of the game plays sounds through.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

class AudioPlayer;
namespace engine {
class Transform;
}

class GlobalAudioPlayer final {
public:
    static void PlaySFX(const std::string& sfxName);
    static void PlaySFXAtPosition(const std::string& sfxName, engine::Vector3 position);
    static void PlaySFXAtPosition(const std::string& sfxName, engine::Vector3 position, engine::Transform* parent);
    static void PlayMusic(const std::string& musicName);

    static engine::Ref<AudioPlayer> audioPlayer;  // the last created player
};
