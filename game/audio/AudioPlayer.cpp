/*
 * Plays the named sounds of AudioList and holds the music and effects volumes, where 0 means
 * switched off. Awake makes this player the one behind GlobalAudioPlayer, loads the saved volumes
 * and sets the toggle knobs; Start then plays "BGM". Flat effects share one source, positioned
 * ones get an object each, and music lives on a persistent object named "Music" that a later
 * player can take over.
 */
#include "game/audio/AudioPlayer.h"

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/Image.h"
#include "game/audio/GlobalAudioPlayer.h"
#include "game/props/TimeToLive.h"
#include "game/state/SavedKeys.h"

using namespace engine;

void AudioPlayer::Awake() {
    GlobalAudioPlayer::audioPlayer = this;
    source = GetComponent<AudioSource>();
    if (source) {
        musicVolume = SavedKeys::Get(world(), SavedKeys::Music, settings.MusicVolume);
        sfxVolume = SavedKeys::Get(world(), SavedKeys::Sfx, settings.SFXVolume);
    }
    CheckToggleOnStart();
}

void AudioPlayer::Start() { playMusic("BGM"); }

// The knob is moved through its pivot rather than its position: x is 0 for on and 1 for off. A
// null knob is allowed, so a scene may leave the toggles out.
void AudioPlayer::SetKnob(RectTransform* knob, bool on, bool animate) {
    if (!knob) return;
    float pivotX = on ? 0.0f : 1.0f;
    if (animate) {
        // Toggled: the knob slides to its side in 0.1 s.
        TweenSystem& tweens = TweenSystem::Of(world());
        // Ends a slide still running, so that a quick second press doesn't leave two tweens
        // pulling the pivot opposite ways.
        tweens.KillTweensOf(knob);
        PivotXTo(tweens, *knob, pivotX, 0.1f).SetEase(Ease::Linear);
    } else {
        knob->pivot = {pivotX, 0.5f};
    }
    size_t picture = on ? 0 : 1;
    // With fewer than two pictures the sprite for a missing state is left as it was.
    if (Image* image = knob->GetComponent<Image>(); image && picture < statusBtn.size()) image->sprite = statusBtn[picture];
}

void AudioPlayer::CheckToggleOnStart() {
    SetKnob(musicBtn.get(), musicVolume > 0, false);
    SetKnob(sfxBtn.get(), sfxVolume > 0, false);
}

void AudioPlayer::playSFX(const std::string& name) {
    bool found = false;
    for (AudioItem& item : AudioList) {
        if (item.name != name) continue;
        // Set before the source is tested, so the log line below means an unknown name and not a
        // missing source.
        found = true;
        if (!source) continue;
        int count = static_cast<int>(item.clip.size());
        // With no clips count is 0, and the index test below then keeps the list from being read.
        int index = world().random().Range(0, count);
        if (index < count && item.clip[static_cast<size_t>(index)])
            source->PlayOneShot(item.clip[static_cast<size_t>(index)]);
        // The source is shared, so when several rows have the name, the volume and loop flag of
        // the last one remain. With sfxVolume 0.9 and a row at 0.5 the volume is 0.45.
        source->volume = sfxVolume * item.volume;
        source->loop = item.loop;
    }
    if (!found) Log("no sfx found with name: " + name);
}

void AudioPlayer::playSFXAtPosition(const std::string& name, Vector3 worldPosition) {
    playSFXAtPosition(name, worldPosition, &transform().root());
}

void AudioPlayer::playSFXAtPosition(const std::string& name, Vector3 worldPosition, Transform* parent) {
    bool found = false;
    float now = world().time().time;
    for (AudioItem& item : AudioList) {
        if (item.name != name) continue;
        found = true;
        // Too soon after the last positioned play of this entry: the whole call ends here.
        if (now - item.lastTimePlayed < item.MinTimeBetweenCall) return;
        // Rows are timed one by one. With MinTimeBetweenCall 0.5, a play at 10.0 turns away a call
        // at 10.25 and lets one at 10.5 through; the starting value of -1e9 lets the first call
        // pass.
        item.lastTimePlayed = now;
        int count = static_cast<int>(item.clip.size());
        int index = world().random().Range(0, count);
        std::shared_ptr<AudioClip> clip = index < count ? item.clip[static_cast<size_t>(index)] : nullptr;
        GameObject& g = world().CreateGameObject(name, parent);
        g.transform().SetPosition(worldPosition);
        AudioSource& s = g.AddComponent<AudioSource>();
        s.clip = clip;
        s.spatialBlend = 1;
        s.minDistance = 4;
        s.volume = item.volume * sfxVolume;
        if (source) s.outputGroup = source->outputGroup;
        s.loop = item.loop;
        s.Play();
        // Looping sounds get no lifetime, since one clip length would not cover them.
        if (!item.loop && clip) g.AddComponent<TimeToLive>().LifeTime = clip->length();
    }
    if (!found) Log("no sfx found with name: " + name);
}

namespace {
// The same track: one clip object, or the same file loaded again for another scene.
bool SameTrack(const AudioClip* a, const AudioClip* b) {
    // The pointer test also makes two nulls equal, while a null and a real clip differ.
    return a == b || (a && b && a->name() == b->name() && a->frames() == b->frames());
}
}  // namespace

// Looks among the roots of the persistent scene for an object named "Music" with an AudioSource.
// It fills music and MusicSource even if the track turns out to be another one, which is how
// playMusic can then destroy that object.
bool AudioPlayer::AdoptCarriedMusic() {
    for (GameObject* root : world().persistentScene().GetRootGameObjects()) {
        if (root->name() != "Music") continue;
        if (auto* s = root->GetComponent<AudioSource>()) {
            music = root;
            MusicSource = s;
            return true;
        }
    }
    return false;
}

bool AudioPlayer::KeepCarriedMusic(const std::string& name) {
    const AudioItem* entry = nullptr;  // the last row of the name is the one that would play
    for (const AudioItem& item : AudioList)
        if (item.name == name) entry = &item;
    // Nothing is changed before these checks pass, so on false the caller can simply replace the
    // music.
    if (!entry || entry->clip.empty() || !MusicSource || !MusicSource->isPlaying()) return false;
    if (!SameTrack(MusicSource->clip.get(), entry->clip[0].get())) return false;
    MusicSource->loop = true;
    // Only the volume and loop flag are set; the clip isn't restarted. With musicVolume 0.7 and a
    // row at 0.5 the track goes on at 0.35.
    MusicSource->volume = musicVolume * entry->volume;
    return true;
}

void AudioPlayer::playMusic(const std::string& name) {
    // The music object outlives scene loads. A player that has none of its own yet takes over the one
    // the scene before left (the loading screen's): the same track carries on where it is, at this
    // player's volume; any other is replaced like this player's own music.
    if (!music && AdoptCarriedMusic() && KeepCarriedMusic(name)) return;
    // Also removes a carried object whose track didn't match, so the old music doesn't play on
    // beside the new.
    if (music) world().Destroy(music.get());
    GameObject& g = world().CreateGameObject("Music");
    world().DontDestroyOnLoad(g);
    AudioSource& s = g.AddComponent<AudioSource>();
    s.playOnAwake = false;
    music = &g;
    MusicSource = &s;
    // The old music has gone by now, so a name without a row leaves a source with no clip.
    for (AudioItem& item : AudioList) {
        if (item.name != name) continue;
        s.clip = item.clip.empty() ? nullptr : item.clip[0];
        s.loop = true;
        s.volume = musicVolume * item.volume;
        s.Play();
    }
}

void AudioPlayer::ToggleSound(bool isMusic) {
    // Played before the volumes change, so the click follows the setting from before the press.
    playSFX("Button");
    if (isMusic) {
        bool turningOff = musicVolume > 0;
        SetKnob(musicBtn.get(), !turningOff, true);
        // Switching on goes back to the volume in the settings, not to an earlier saved one: with
        // 0.7 there, presses give 0, 0.7, 0.
        musicVolume = turningOff ? 0 : settings.MusicVolume;
        if (MusicSource) MusicSource->volume = musicVolume;
    } else {
        bool turningOff = sfxVolume > 0;
        SetKnob(sfxBtn.get(), !turningOff, true);
        sfxVolume = turningOff ? 0 : settings.SFXVolume;
    }
    // Both are saved whichever toggle was pressed. Awake reads them back, so a saved 0 keeps its
    // toggle off for the next player.
    SavedKeys::Set(world(), SavedKeys::Music, musicVolume);
    SavedKeys::Set(world(), SavedKeys::Sfx, sfxVolume);
}

FOAM_REFLECT(AudioPlayer, statusBtn, AudioList, source, musicVolume, musicBtn, sfxVolume, sfxBtn, settings, MusicSource,
             music)
FOAM_METHODS(AudioPlayer, ToggleSound, CheckToggleOnStart)
