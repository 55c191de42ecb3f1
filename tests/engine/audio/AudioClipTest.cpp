/*
 * Checks how audio clips are loaded and rejected. Each test writes its own sound files into a
 * fresh temporary resource folder, loads them through the World's resources and compares channels,
 * rate, length and sample level with what was written. The failure test feeds in missing, damaged
 * and unsuitable files and checks the message as well as the null result.
 */
#include "engine/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sndfile.h>

#include "AudioTestUtil.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Writes mono 16-bit samples in any container and encoding that libsndfile knows. A failed ASSERT
// leaves only this helper, not the calling test.
void WriteWithSndfile(const std::string& path, int format, int rate, const std::vector<int16_t>& mono) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    std::vector<float> normalised(mono.begin(), mono.end());
    // libsndfile takes floats in the range -1 to 1, so 32767 becomes 1.0.
    for (float& v : normalised) v /= 32767.0f;
    // The count is in frames, which equals the number of samples only because the file is mono.
    sf_writef_float(f, normalised.data(), sf_count_t(normalised.size()));
    // Closing completes the file; it must happen before a clip is loaded from it.
    sf_close(f);
}

// The folder is made per test and removed afterwards, so neither files nor cached clips carry
// over.
class AudioClipTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = test::MakeTempDir();
        world_.resources().SetRoot(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    // Builds the path below Resources, where resource names are looked up; it creates no folder.
    std::string res(const std::string& p) const { return root_ + "/Resources/" + p; }

    std::string root_;
    World world_;
};

TEST_F(AudioClipTest, LoadsByResourcePathProbingWavThenOgg) {
    test::WriteWav(res("FoamSurfaceAudio/小泡泡纸.wav"), 22050, 1, test::Sine(440, 0.5f, 22050));
    // The two files named "both" differ in channels and rate, so the values loaded show which one
    // was picked.
    test::WriteWav(res("Audio/both.wav"), 16000, 2, test::Sine(440, 0.25f, 16000, 2));
    WriteWithSndfile(res("Audio/both.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, test::Sine(440, 0.25f, 44100));
    WriteWithSndfile(res("Audio/BGM.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, test::Sine(220, 1.0f, 44100));
    test::WriteWav(res("Audio/named.wav"), 8000, 1, test::Sine(440, 0.125f, 8000));
    WriteWithSndfile(res("Audio/float.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 8000, test::Sine(440, 0.125f, 8000));

    struct Case {
        const char* path;
        int channels;
        int frequency;
        float length;
    };
    const Case cases[] = {
        {"FoamSurfaceAudio/小泡泡纸", 1, 22050, 0.5f},
        {"Audio/both", 2, 16000, 0.25f},  // .wav wins over .ogg
        {"Audio/BGM", 1, 44100, 1.0f},
        {"Audio/named.wav", 1, 8000, 0.125f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto clip = world_.resources().LoadResource<AudioClip>(c.path);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), c.frequency);
        EXPECT_NEAR(clip->length(), c.length, 1e-3);
        // Pointer equality: a second load returns the same clip object.
        EXPECT_EQ(world_.resources().LoadResource<AudioClip>(c.path), clip) << "cached";
    }
    // Samples keep their level, whatever the file's sample format.
    for (auto [path, rate] : {std::pair{"FoamSurfaceAudio/小泡泡纸", 22050}, {"Audio/float.wav", 8000}}) {
        SCOPED_TRACE(path);
        auto clip = world_.resources().LoadResource<AudioClip>(path);
        ASSERT_NE(clip, nullptr);
        // For the 8000 Hz file, sample 3 is 0.8 * sin(2π * 440 * 3 / 8000), about 0.689. A wrong
        // scale for float or 16-bit data would miss it.
        EXPECT_NEAR(clip->MonoAt(3), 0.8f * std::sin(2 * M_PI * 440 * 3 / rate), 1e-3);
    }
}

TEST_F(AudioClipTest, BadFilesAreErrorsNamingTheFile) {
    // std::ofstream does not create folders, so Resources must exist before the first file is
    // written.
    fs::create_directories(res(""));
    std::ofstream(res("bad.wav")) << "RIFF but not really a wave file";
    // 600 values over 6 channels are 100 whole frames, so the channel count is the one thing wrong
    // with it.
    test::WriteWav(res("six.wav"), 44100, 6, std::vector<int16_t>(600, 0));
    // A folder with a sound file's name: the path exists but cannot be read as a clip.
    fs::create_directories(res("dir.wav"));
    struct Case {
        const char* path;
        const char* fragment;
    };
    const Case cases[] = {
        {"missing", "missing' (.wav, .ogg or .flac)"},
        {"bad", "bad.wav':"},
        {"six", "6 channels"},
        {"dir.wav", "dir.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CaptureLogSink log;
        ScopedLogSink scoped(log);
        std::string error;
        EXPECT_EQ(AudioClip::LoadAsset(res(c.path), error), nullptr);
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
        EXPECT_EQ(world_.resources().LoadResource<AudioClip>(c.path), nullptr);
        // One error for the two loads together: the direct one returns its message in the string,
        // the one through resources logs it.
        EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    }
    std::string error;
    EXPECT_EQ(AudioClip::FromSamples("x", 1, 100, {0, 0}, &error), nullptr);
    // Three values cannot fill whole stereo frames; the call above fails on its rate of 100.
    EXPECT_EQ(AudioClip::FromSamples("x", 2, 44100, {0, 0, 0}, &error), nullptr);
}

}  // namespace
}  // namespace engine
