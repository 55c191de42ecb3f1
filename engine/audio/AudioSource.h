// engine/audio/AudioSource.h — a component that plays clips at its object's place.
//
// Play() starts `clip` (restarting it when already playing); PlayOneShot adds an overlapping voice
// of another clip that Stop() also ends. Field changes apply at the audio update of the same frame
// (after LateUpdate), and so do new plays: a Play followed by a volume change in the same frame
// starts at the new volume. Disabling the source or its object stops everything it plays.
// With playOnAwake the clip starts whenever the source becomes enabled.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSystem;

class AudioSource final : public Behaviour {
public:
    AudioSource();
    ~AudioSource() override;

    void Play();
    // Plays `oneShotClip` once over whatever plays already, at volume × volumeScale (0..1).
    void PlayOneShot(std::shared_ptr<AudioClip> oneShotClip, float volumeScale = 1);
    void Stop();
    // True from Play/PlayOneShot until every voice of the source has ended.
    bool isPlaying() const;
    float time() const;  // seconds into `clip` of the voice started by Play; 0 when none

    std::shared_ptr<AudioClip> clip;
    float volume = 1;          // 0..1
    float pitch = 1;           // playback rate, 0.05..4
    bool loop = false;         // applies to the clip started by Play
    float spatialBlend = 0;    // 0 flat … 1 positioned by the distance to the listener
    float minDistance = 1;     // world units: full volume within
    float maxDistance = 500;   // world units: no further attenuation beyond
    bool mute = false;         // keeps playing silently
    std::string outputGroup;   // mixer group whose volume also applies ("" = none)
    bool playOnAwake = true;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioSystem;
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        VoiceId id = 0;
        float volumeScale = 1;
        bool pending = true;  // waits for the audio update to start
        bool loops = false;
    };
    // Called by AudioSystem once per frame: starts pending voices, updates live ones, drops ended ones.
    void Sync(AudioSystem& system, AudioDevice& device);
    void StopAll();
    VoiceParams ParamsFor(const Voice& v, const AudioSystem& system) const;

    AudioSystem* system_ = nullptr;  // set while registered (enabled)
    int systemSlot_ = -1;
    bool hasMain_ = false;
    Voice main_;
    std::vector<Voice> oneShots_;
};

}  // namespace engine
