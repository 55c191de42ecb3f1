// game/audio/AudioPlayer.h — the game's named sounds: a table of entries, flat and positioned effects,
// one looping music track, and the two sound toggles.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/draw/Texture.h"
#include "engine/render/RenderAssets.h"
#include "engine/ui/RectTransform.h"
#include "game/audio/AudioItem.h"

class AudioPlayer final : public engine::Behaviour {
public:
    void playSFX(const std::string& name);
    void playSFXAtPosition(const std::string& name, engine::Vector3 worldPosition);
    void playSFXAtPosition(const std::string& name, engine::Vector3 worldPosition, engine::Transform* parent);
    // Replaces the music with the entry's first clip, looping. The music object outlives scene loads;
    // the first call of a player takes over the one the last scene left and keeps it playing when it
    // is the same track (so the loading screen's music carries on into the game), else replaces it.
    void playMusic(const std::string& name);
    void ToggleSound(bool isMusic);  // bound to the two toggles: true for music, false for effects
    void CheckToggleOnStart();

    std::vector<std::shared_ptr<engine::Texture>> statusBtn;  // 0: toggle "on" picture, 1: "off"
    std::vector<AudioItem> AudioList;
    engine::Ref<engine::AudioSource> source;  // flat effects; found on this object at creation
    float musicVolume = 1;
    engine::Ref<engine::RectTransform> musicBtn;  // knob of the music toggle
    float sfxVolume = 1;
    engine::Ref<engine::RectTransform> sfxBtn;    // knob of the effects toggle
    GameSettings settings;
    engine::Ref<engine::AudioSource> MusicSource;
    engine::Ref<engine::GameObject> music;

protected:
    void Awake() override;
    void Start() override;

private:
    bool AdoptCarriedMusic();                    // true when a music object of an earlier scene was found
    bool KeepCarriedMusic(const std::string& name);  // true when it plays `name`'s track, now at our volume
    void SetKnob(engine::RectTransform* knob, bool on, bool animate);
};
