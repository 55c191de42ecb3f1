// engine/audio/AudioSystem.h — the world's audio service: owns the device, the live sources and
// the listener, and brings the device up to date once per frame after LateUpdate (after the camera
// rig has placed the camera).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/core/World.h"

namespace engine {

class AudioSource;
class AudioListener;

class AudioSystem final : public WorldService {
public:
    // Without a device the null device is used.
    explicit AudioSystem(std::unique_ptr<AudioDevice> device = nullptr);
    ~AudioSystem() override;

    // The world's audio system, created on first use with the null device.
    static AudioSystem& Of(World& world);
    // Sets the device of the world's audio system (play mode: OpenAL); a null `device` means the null
    // device. Voices of the previous device are stopped.
    static AudioSystem& Install(World& world, std::unique_ptr<AudioDevice> device);

    AudioDevice& device() { return *device_; }
    const AudioDevice& device() const { return *device_; }
    void SetDevice(std::unique_ptr<AudioDevice> device);

    // Mixer groups by name: a source whose outputGroup names one also takes its volume (0..1, 1 when unset).
    void SetGroupVolume(std::string_view group, float volume);
    float groupVolume(std::string_view group) const;

    AudioListener* listener() const;
    size_t sourceCount() const { return sources_.size(); }

    void PostLateUpdate(World& world, float dt) override;
    void OnApplicationPause(World& world, bool paused) override;
    int order() const override { return 900; }

private:
    friend class AudioSource;
    friend class AudioListener;
    void Register(AudioSource& source);
    void Unregister(AudioSource& source);
    void Register(AudioListener& listener);
    void Unregister(AudioListener& listener);

    std::unique_ptr<AudioDevice> device_;
    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;
    std::unordered_map<std::string, float> groupVolumes_;
    bool warnedListeners_ = false;
};

}  // namespace engine
