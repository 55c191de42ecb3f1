/*
 * Forwards sound requests to the player that AudioPlayer::Awake put in audioPlayer. Without a
 * player the calls do nothing, so callers needn't check. Effects with an empty name stop here,
 * before the player's lookup; music names are passed on unchecked.
 */
#include "game/audio/GlobalAudioPlayer.h"

#include "game/audio/AudioPlayer.h"

engine::Ref<AudioPlayer> GlobalAudioPlayer::audioPlayer;

void GlobalAudioPlayer::PlaySFX(const std::string& sfxName) {
    if (audioPlayer && !sfxName.empty()) audioPlayer->playSFX(sfxName);
}

void GlobalAudioPlayer::PlaySFXAtPosition(const std::string& sfxName, engine::Vector3 position) {
    if (audioPlayer && !sfxName.empty()) audioPlayer->playSFXAtPosition(sfxName, position);
}

void GlobalAudioPlayer::PlaySFXAtPosition(const std::string& sfxName, engine::Vector3 position,
                                          engine::Transform* parent) {
    if (audioPlayer && !sfxName.empty()) audioPlayer->playSFXAtPosition(sfxName, position, parent);
}

void GlobalAudioPlayer::PlayMusic(const std::string& musicName) {
    if (audioPlayer) audioPlayer->playMusic(musicName);
}
