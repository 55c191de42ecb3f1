/*
 * Decodes sound files into 16-bit interleaved samples and plugs that decoding into asset loading
 * and scene-file reading. The registered loader hands a path to LoadAsset, which settles the file
 * on disk; LoadFile decodes it, and FromSamples checks the result and builds the clip, so clips
 * made in code meet the same limits. Failures come back as a null pointer with a message. The
 * loader has to be registered before a clip is requested by type, so it is registered at start-up
 * and again before a scene field is read.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include <sndfile.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

namespace {

// A dot before the last slash belongs to a folder, so "v1.2/step" has no extension. Case is
// folded, so "Step.WAV" matches.
bool HasAudioExtension(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    std::string ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".wav" || ext == ".ogg" || ext == ".flac" || ext == ".opus";
}

std::shared_ptr<void> LoadClipAsset(World&, const std::string& fullPath, std::string& error) {
    return AudioClip::LoadAsset(fullPath, error);
}

[[maybe_unused]] const bool g_loaderRegistered = [] {
    AudioClip::RegisterLoader();
    return true;
}();

}  // namespace

AudioClip::~AudioClip() = default;

void AudioClip::RegisterLoader() {
    // Local to the function, so the flag is ready even when the initializer above calls this
    // before main.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterAssetLoader(typeid(AudioClip), &LoadClipAsset);
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, int channels, int frequency,
                                                  std::vector<int16_t> samples, std::string* error) {
    auto fail = [&](std::string message) -> std::shared_ptr<AudioClip> {
        if (error) *error = std::move(message);
        return nullptr;
    };
    // Comes first because the checks below divide by the channel count.
    if (channels < 1 || channels > kMaxChannels)
        return fail(fmt::format("{} channels; only mono and stereo are supported", channels));
    if (frequency < kMinFrequency || frequency > kMaxFrequency)
        return fail(fmt::format("sample rate {} Hz is outside {}..{}", frequency, kMinFrequency, kMaxFrequency));
    if (samples.size() % size_t(channels) != 0) return fail("the sample count is not a whole number of frames");
    if (int64_t(samples.size() / size_t(channels)) > kMaxFrames) return fail("longer than twenty minutes");
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::move(name);
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    // Counted before the move below takes the samples away.
    clip->frames_ = int64_t(samples.size() / size_t(channels));
    clip->samples_ = std::move(samples);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::string& path, std::string& error) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        error = fmt::format("'{}': {}", path, sf_strerror(nullptr));
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip;
    std::string why;
    // Header values are checked before the decode buffer is sized from them. Failures set `why`
    // instead of returning, so the file still gets closed.
    if (info.channels < 1 || info.channels > kMaxChannels) {
        why = fmt::format("{} channels; only mono and stereo are supported", info.channels);
    } else if (info.frames < 0 || info.frames > kMaxFrames) {
        why = "longer than twenty minutes";
    } else {
        // Read as normalised floats and convert here: libsndfile's direct float-to-short read either
        // rounds float files to 0/±1 or, with its scaling switch, rescales them to their own peak.
        std::vector<float> decoded(size_t(info.frames) * size_t(info.channels));
        sf_count_t got = sf_readf_float(file, decoded.data(), info.frames);
        if (got < 0) got = 0;
        // The decoder may deliver fewer frames than the header promised; the clip keeps only what
        // was really read.
        decoded.resize(size_t(got) * size_t(info.channels));
        std::vector<int16_t> samples(decoded.size());
        for (size_t i = 0; i < decoded.size(); ++i) {
            // NaN is the only value unequal to itself and becomes silence; overshoots are clamped
            // so the cast cannot wrap. For example 0.5 gives 16384 and 1.5 gives 32767.
            float v = decoded[i] == decoded[i] ? std::clamp(decoded[i], -1.0f, 1.0f) : 0.0f;
            samples[i] = int16_t(std::lround(v * 32767.0f));
        }
        // The error belongs to the open handle, so it is read before sf_close.
        if (sf_error(file) != SF_ERR_NO_ERROR) why = sf_strerror(file);
        else {
            std::string name = std::filesystem::path(path).stem().string();
            clip = FromSamples(std::move(name), info.channels, info.samplerate, std::move(samples), &why);
        }
    }
    sf_close(file);
    if (!clip) error = fmt::format("'{}': {}", path, why);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadAsset(const std::string& path, std::string& error) {
    if (HasAudioExtension(path)) return LoadFile(path, error);
    std::error_code ec;
    // Order decides when several files share a name: .wav wins over .ogg. Passing `ec` makes a
    // file system error count as "not found" instead of throwing.
    for (const char* ext : {".wav", ".ogg", ".flac"}) {
        std::string candidate = path + ext;
        if (std::filesystem::is_regular_file(candidate, ec)) return LoadFile(candidate, error);
    }
    error = fmt::format("no audio file '{}' (.wav, .ogg or .flac)", path);
    return nullptr;
}

// Frames outside the clip read as silence. In stereo one division both averages and scales: 16384
// and 0 give 0.25. The sum is made in int, so two loud samples cannot overflow.
float AudioClip::MonoAt(int64_t frame) const {
    if (frame < 0 || frame >= frames_) return 0;
    size_t i = size_t(frame) * size_t(channels_);
    if (channels_ == 1) return samples_[i] / 32768.0f;
    return (samples_[i] + samples_[i + 1]) / 65536.0f;
}

bool FieldTraits<std::shared_ptr<AudioClip>>::Read(std::shared_ptr<AudioClip>& v, const Json& j, ReadContext& ctx) {
    if (j.is_null()) {
        v = nullptr;
        return true;
    }
    if (!j.is_string()) {
        ctx.Error("expected an audio clip path such as \"Resources/Audio/BGM\"");
        return false;
    }
    AudioClip::RegisterLoader();
    // The loader returns an untyped pointer; the cast back relies on the typeid it was registered
    // under.
    v = std::static_pointer_cast<AudioClip>(ctx.LoadAsset(typeid(AudioClip), j.get<std::string>()));
    if (!v) {
        ctx.Error("audio clip '" + j.get<std::string>() + "' could not be loaded");
        return false;
    }
    return true;
}

Json FieldTraits<std::shared_ptr<AudioClip>>::Write(const std::shared_ptr<AudioClip>& v, WriteContext& ctx) {
    if (!v) return nullptr;
    // A clip without an asset path is written by its name instead.
    std::string path = ctx.AssetPath(v.get());
    return path.empty() ? Json(v->name()) : Json(path);
}

}  // namespace engine
