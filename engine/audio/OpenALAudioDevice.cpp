/*
 * Plays clips through OpenAL sources taken from a reusable pool. Play finds or uploads the clip's
 * buffer, takes a source, applies the parameters and files the voice under a new id; Update
 * applies changed parameters; Stop and Advance hand the source back to the pool. The OpenAL
 * listener itself is never moved: SetListener only stores the place, and Apply turns it into a
 * source position relative to the listener. The calls rely on the context made current in Open.
 */
#include "engine/audio/OpenALAudioDevice.h"

#include <unordered_map>
#include <vector>

#include <AL/al.h>
#include <AL/alc.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/SpatialMix.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
using PauseFn = void(ALC_APIENTRY*)(ALCdevice*);
}

// Owns the OpenAL objects. Its destructor also cleans up after an Open that failed halfway, since
// device and context are tested separately.
struct OpenALAudioDevice::Impl {
    struct Buffers {
        // Weak, so that the cache doesn't keep a clip alive; an expired pointer marks the buffers
        // as free to delete.
        std::weak_ptr<const AudioClip> clip;
        ALuint native = 0;  // the clip's own channels
        ALuint mono = 0;    // mixed down, for positioned voices
    };
    struct Voice {
        ALuint source = 0;
        // Held while the voice exists, so the clip can't expire and have its buffer deleted under
        // the playing source.
        std::shared_ptr<const AudioClip> clip;
        bool positioned = false;
    };

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::string name;
    PauseFn pauseDevice = nullptr;
    PauseFn resumeDevice = nullptr;
    std::unordered_map<const AudioClip*, Buffers> buffers;
    std::unordered_map<VoiceId, Voice> voices;
    std::vector<ALuint> freeSources;
    // Sources generated so far, playing or idle; it never falls, because released sources stay in
    // freeSources.
    int sourceCount = 0;
    VoiceId nextId = 1;
    Vector3 listenerPosition;
    Quaternion listenerRotation;
    bool paused = false;
    bool warnedFull = false;
    float sinceCollect = 0;

    ~Impl() {
        if (context) {
            // Sources go before buffers, because OpenAL refuses to delete a buffer still attached
            // to a source. The context must be current for these calls and is released before it
            // is destroyed.
            alcMakeContextCurrent(context);
            for (auto& [id, v] : voices) {
                alSourceStop(v.source);
                alSourcei(v.source, AL_BUFFER, 0);
                alDeleteSources(1, &v.source);
            }
            if (!freeSources.empty()) alDeleteSources(ALsizei(freeSources.size()), freeSources.data());
            for (auto& [clip, b] : buffers) DeleteBuffers(b);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }

    static void DeleteBuffers(Buffers& b) {
        if (b.native) alDeleteBuffers(1, &b.native);
        if (b.mono) alDeleteBuffers(1, &b.mono);
        b.native = b.mono = 0;
    }

    ALuint BufferFor(const std::shared_ptr<const AudioClip>& clip, bool mono) {
        Buffers& b = buffers[clip.get()];
        if (b.clip.expired()) {  // a new clip, or a dead one whose address was reused
            DeleteBuffers(b);
            b.clip = clip;
        }
        // A one-channel clip uses the mono slot for flat and positioned voices alike, so it is
        // uploaded once; a stereo clip may come to hold both buffers.
        ALuint& slot = mono || clip->channels() == 1 ? b.mono : b.native;
        if (slot) return slot;
        alGenBuffers(1, &slot);
        if (clip->channels() == 1 || !mono) {
            ALenum format = clip->channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
            alBufferData(slot, format, clip->samples().data(), ALsizei(clip->samples().size() * sizeof(int16_t)),
                         clip->frequency());
        } else {
            std::vector<int16_t> down(size_t(clip->frames()));
            const auto& s = clip->samples();
            // Summed in 32 bits: 30000 + 30000 is 60000, too large for int16_t, while the average
            // 30000 fits.
            for (size_t i = 0; i < down.size(); ++i) down[i] = int16_t((int32_t(s[2 * i]) + s[2 * i + 1]) / 2);
            alBufferData(slot, AL_FORMAT_MONO16, down.data(), ALsizei(down.size() * sizeof(int16_t)),
                         clip->frequency());
        }
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &slot);
            // Left at 0, the slot is tried again at the next Play of the clip.
            slot = 0;
        }
        return slot;
    }

    ALuint TakeSource() {
        if (!freeSources.empty()) {
            ALuint s = freeSources.back();
            freeSources.pop_back();
            return s;
        }
        if (sourceCount >= kMaxVoices) return 0;
        ALuint s = 0;
        alGenSources(1, &s);
        if (alGetError() != AL_NO_ERROR) return 0;
        ++sourceCount;
        return s;
    }

    void ReleaseSource(ALuint s) {
        alSourceStop(s);
        // Detaching the buffer lets it be deleted later while the idle source waits for reuse.
        alSourcei(s, AL_BUFFER, 0);
        freeSources.push_back(s);
    }

    // Called at the start of a voice and on each Update. The gain follows the current blend, but
    // positioned stays as chosen at Play, so a voice started flat remains centred even if its
    // blend rises.
    void Apply(const Voice& v, const VoiceParams& params) {
        SpatialMix mix = SpatialMix::Compute(params, listenerPosition, listenerRotation);
        alSourcef(v.source, AL_GAIN, mix.gain);
        alSourcef(v.source, AL_PITCH, SpatialMix::ClampPitch(params.pitch));
        alSourcei(v.source, AL_LOOPING, params.loop ? AL_TRUE : AL_FALSE);
        // Listener space to OpenAL's: OpenAL looks down -Z with +X right.
        if (v.positioned) alSource3f(v.source, AL_POSITION, mix.direction.x, mix.direction.y, -mix.direction.z);
        else alSource3f(v.source, AL_POSITION, 0, 0, 0);
    }

    bool Playing(const Voice& v) const {
        // A paused source still counts as playing, otherwise Advance would reclaim it; if the
        // query fails, the preset value reads as ended.
        ALint state = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING || state == AL_PAUSED;
    }
};

std::unique_ptr<AudioDevice> CreateOpenALAudioDevice(const char* deviceName) {
    std::string error;
    auto device = OpenALAudioDevice::Open(deviceName, error);
    // A null result passed on to AudioSystem::Install selects the null device.
    if (!device) LogWarning("audio: {}", error);
    return device;
}

OpenALAudioDevice::OpenALAudioDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
OpenALAudioDevice::~OpenALAudioDevice() = default;

std::unique_ptr<OpenALAudioDevice> OpenALAudioDevice::Open(const char* deviceName, std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->device = alcOpenDevice(deviceName);
    if (!impl->device) {
        error = fmt::format("cannot open the OpenAL device '{}' (no sound card? ALSOFT_DRIVERS=null runs without one)",
                            deviceName ? deviceName : "default");
        return nullptr;
    }
    impl->context = alcCreateContext(impl->device, nullptr);
    if (!impl->context || !alcMakeContextCurrent(impl->context)) {
        error = fmt::format("cannot create an OpenAL context on '{}'", deviceName ? deviceName : "default");
        return nullptr;
    }
    const ALCchar* name = alcGetString(impl->device, ALC_DEVICE_SPECIFIER);
    impl->name = name ? name : "";
    // Optional: without both functions SetPaused works source by source.
    if (alcIsExtensionPresent(impl->device, "ALC_SOFT_pause_device")) {
        impl->pauseDevice = reinterpret_cast<PauseFn>(alcGetProcAddress(impl->device, "alcDevicePauseSOFT"));
        impl->resumeDevice = reinterpret_cast<PauseFn>(alcGetProcAddress(impl->device, "alcDeviceResumeSOFT"));
    }
    // Distances are applied by SpatialMix; OpenAL only pans.
    alDistanceModel(AL_NONE);
    alGetError();
    return std::unique_ptr<OpenALAudioDevice>(new OpenALAudioDevice(std::move(impl)));
}

const std::string& OpenALAudioDevice::deviceName() const { return impl_->name; }

VoiceId OpenALAudioDevice::Play(std::shared_ptr<const AudioClip> clip, const VoiceParams& params, float startTime) {
    if (!clip || clip->frames() == 0) return 0;
    Impl& m = *impl_;
    Impl::Voice v;
    v.positioned = params.spatialBlend > 0;
    // The buffer comes first, so a failed upload doesn't use up a source.
    ALuint buffer = m.BufferFor(clip, v.positioned);
    if (!buffer) return 0;
    v.source = m.TakeSource();
    if (!v.source) {
        if (!m.warnedFull) {
            m.warnedFull = true;
            LogWarning("audio: more than {} sounds at once; further sounds are dropped", kMaxVoices);
        }
        return 0;
    }
    v.clip = std::move(clip);
    // The position is read relative to the listener, and zero rolloff keeps OpenAL from
    // attenuating a second time.
    alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(v.source, AL_ROLLOFF_FACTOR, 0);
    alSourcei(v.source, AL_BUFFER, ALint(buffer));
    m.Apply(v, params);
    if (startTime > 0 && startTime < v.clip->length()) alSourcef(v.source, AL_SEC_OFFSET, startTime);
    alSourcePlay(v.source);
    if (alGetError() != AL_NO_ERROR) {
        m.ReleaseSource(v.source);
        return 0;
    }
    // A source started during a pause must be held too, unless the whole device is paused.
    if (m.paused && !m.pauseDevice) alSourcePause(v.source);
    VoiceId id = m.nextId++;
    if (m.nextId == 0) m.nextId = 1;
    m.voices.emplace(id, std::move(v));
    return id;
}

void OpenALAudioDevice::Update(VoiceId voice, const VoiceParams& params) {
    auto it = impl_->voices.find(voice);
    if (it != impl_->voices.end()) impl_->Apply(it->second, params);
}

void OpenALAudioDevice::Stop(VoiceId voice) {
    auto it = impl_->voices.find(voice);
    if (it == impl_->voices.end()) return;
    impl_->ReleaseSource(it->second.source);
    impl_->voices.erase(it);
}

bool OpenALAudioDevice::IsPlaying(VoiceId voice) const {
    auto it = impl_->voices.find(voice);
    return it != impl_->voices.end() && impl_->Playing(it->second);
}

float OpenALAudioDevice::TimeOf(VoiceId voice) const {
    auto it = impl_->voices.find(voice);
    if (it == impl_->voices.end()) return 0;
    ALfloat t = 0;
    alGetSourcef(it->second.source, AL_SEC_OFFSET, &t);
    return t;
}

void OpenALAudioDevice::SetListener(const Vector3& position, const Quaternion& rotation) {
    impl_->listenerPosition = position;
    impl_->listenerRotation = rotation;
}

// OpenAL plays on its own clock, so the seconds only drive the buffer clean-up. Ended voices are
// released first, which drops their hold on clips before expired ones are looked for.
void OpenALAudioDevice::Advance(float seconds) {
    Impl& m = *impl_;
    for (auto it = m.voices.begin(); it != m.voices.end();) {
        if (!m.Playing(it->second)) {
            m.ReleaseSource(it->second.source);
            it = m.voices.erase(it);
        } else {
            ++it;
        }
    }
    // Free the buffers of clips nobody holds any more, about once a second.
    m.sinceCollect += seconds;
    if (m.sinceCollect >= 1) {
        m.sinceCollect = 0;
        for (auto it = m.buffers.begin(); it != m.buffers.end();) {
            if (it->second.clip.expired()) {
                Impl::DeleteBuffers(it->second);
                it = m.buffers.erase(it);
            } else {
                ++it;
            }
        }
    }
    // OpenAL keeps an error until it is read; clearing it here keeps a later Play from taking it
    // for its own failure.
    alGetError();
}

void OpenALAudioDevice::SetPaused(bool paused) {
    Impl& m = *impl_;
    if (paused == m.paused) return;
    m.paused = paused;
    if (m.pauseDevice && m.resumeDevice) {
        (paused ? m.pauseDevice : m.resumeDevice)(m.device);
        return;
    }
    for (auto& [id, v] : m.voices) {
        if (paused) alSourcePause(v.source);
        else alSourcePlay(v.source);
    }
}

}  // namespace engine
