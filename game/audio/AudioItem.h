// game/audio/AudioItem.h — one row of the sound table and the game settings it reads volumes from.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Reflect.h"

struct AudioItem {
    std::string name;                                  // entry name callers use; several rows may share it
    float volume = 1;                                  // multiplies the category volume
    float MinTimeBetweenCall = 0;                      // seconds between two positioned plays
    bool loop = false;
    std::vector<std::shared_ptr<engine::AudioClip>> clip;  // alternatives, one picked at random
    float lastTimePlayed = -1e9f;                      // game time of the last positioned play
};

// The game's settings asset; only the two volumes are read (the "on" values of the sound toggles).
struct GameSettings {
    float timeScale = 1;
    int32_t framerate = 60;
    bool showFPSCounter = false;
    float MusicVolume = 0.7f;
    float SFXVolume = 0.9f;
};

namespace engine {
// Scene files write a row as {"name": "Jump", "volume": 1, "MinTimeBetweenCall": 0, "loop": false,
// "clip": ["Resources/Audio/Jump"]} and the settings as {"MusicVolume": 0.7, "SFXVolume": 0.9, ...}.
template <>
struct FieldTraits<AudioItem> {
    static bool Read(AudioItem& v, const Json& j, ReadContext& ctx);
    static Json Write(const AudioItem& v, WriteContext& ctx);
};
template <>
struct FieldTraits<GameSettings> {
    static bool Read(GameSettings& v, const Json& j, ReadContext& ctx);
    static Json Write(const GameSettings& v, WriteContext& ctx);
};
}  // namespace engine
