/*
 * Checks audio devices by the sound they produce. One test lets the file device record a World's
 * sources, then reads the file back and measures peaks and sign changes per time window; another
 * drives OpenAL voices directly. The last pair has OpenAL Soft write to a file from a second
 * process: the parent prepares the configuration and starts the child, waits for it, then measures
 * the result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "AudioTestUtil.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/OpenALAudioDevice.h"
#include "engine/audio/WaveFileAudioDevice.h"
#include "engine/core/World.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Peaks are on a scale where 1 is full level.
struct Window {
    float peakLeft = 0, peakRight = 0;
    int crossings = 0;  // sign changes of the louder channel
};

// Expects interleaved stereo: frame f has its left sample at 2f and its right at 2f + 1. The range
// excludes to and is cut at the clip's end.
Window Measure(const AudioClip& out, int64_t from, int64_t to) {
    Window w;
    const auto& s = out.samples();
    int prev = 0;
    for (int64_t f = from; f < to && f < out.frames(); ++f) {
        float l = s[size_t(f) * 2] / 32768.0f, r = s[size_t(f) * 2 + 1] / 32768.0f;
        w.peakLeft = std::max(w.peakLeft, std::abs(l));
        w.peakRight = std::max(w.peakRight, std::abs(r));
        float v = std::abs(l) > std::abs(r) ? l : r;
        // Values within 0.001 of zero have no sign, so faint noise in silence is not counted.
        int sign = v > 1e-3f ? 1 : (v < -1e-3f ? -1 : 0);
        if (sign != 0 && prev != 0 && sign != prev) ++w.crossings;
        // The last real sign is kept across near-zero samples: 0.2, 0.0005, -0.2 counts as one
        // crossing.
        if (sign != 0) prev = sign;
    }
    return w;
}

// Real samples from the mixer: a flat tone, silence, then the same tone positioned to the right.
TEST(AudioDeviceTest, WaveOutputHasTheVoicesAtTheirLevelsAndPlaces) {
    std::string dir = test::MakeTempDir();
    std::string path = dir + "/out.wav";
    // At this rate a step of 0.125 s writes exactly 1000 frames, which gives the window borders
    // used below.
    const int rate = 8000;
    {
        World world;
        std::string error;
        auto device = WaveFileAudioDevice::Open(path, rate, error);
        ASSERT_NE(device, nullptr) << error;
        AudioSystem::Install(world, std::move(device));
        world.CreateGameObject("Main Camera").AddComponent<AudioListener>();
        auto tone = AudioClip::FromSamples("tone", 1, rate, test::Sine(400, 0.5f, rate, 1, 0.8f));

        AudioSource& flat = world.CreateGameObject("Flat").AddComponent<AudioSource>();
        flat.volume = 0.5f;
        flat.clip = tone;
        flat.Play();
        // A voice starts at the end of the frame in which it was requested. The tone's 4000 frames
        // therefore fill the other four steps and end at frame 5000.
        for (int i = 0; i < 5; ++i) world.Step(0.125f);  // 1000 frames of silence, then the tone
        GameObject& right = world.CreateGameObject("Right");
        right.transform().SetPosition({8, 0, 0});
        AudioSource& positioned = right.AddComponent<AudioSource>();
        positioned.spatialBlend = 1;
        positioned.minDistance = 4;
        positioned.volume = 0.5f;
        positioned.PlayOneShot(tone);
        // Starts the one-shot at its end, which leaves the silent gap from 5000 to 6000.
        world.Step(0.125f);
        for (int i = 0; i < 4; ++i) world.Step(0.125f);
        // Must come before the file is read below.
        AudioSystem::Of(world).SetDevice(nullptr);  // completes the file
    }
    std::string error;
    auto out = AudioClip::LoadFile(path, error);
    ASSERT_NE(out, nullptr) << error;
    EXPECT_EQ(out->channels(), 2);
    EXPECT_EQ(out->frames(), 10 * 1000);

    Window before = Measure(*out, 0, 1000);
    EXPECT_LT(std::max(before.peakLeft, before.peakRight), 1e-3f);
    Window flat = Measure(*out, 1000, 5000);
    // Tone level 0.8 times volume 0.5.
    EXPECT_NEAR(flat.peakLeft, 0.4f, 0.01f);
    EXPECT_NEAR(flat.peakRight, 0.4f, 0.01f);
    // A sine changes sign twice per cycle: 200 cycles give 400, with a little room for the edges.
    EXPECT_NEAR(flat.crossings, 2 * 400 * 0.5, 4);  // 400 Hz for 0.5 s
    Window gap = Measure(*out, 5000, 6000);
    EXPECT_LT(std::max(gap.peakLeft, gap.peakRight), 1e-3f);
    Window pos = Measure(*out, 6000, 10000);
    EXPECT_LT(pos.peakLeft, 1e-3f);
    // 0.8 * 0.5 * (4 / 8) = 0.2, all of it in the right channel.
    EXPECT_NEAR(pos.peakRight, 0.2f, 0.01f);  // half volume × half for twice the min distance
    EXPECT_NEAR(pos.crossings, 2 * 400 * 0.5, 4);
    fs::remove_all(dir);
}

TEST(AudioDeviceTest, OpenALPlaysAndStopsVoices) {
    // The final 0 keeps a driver already chosen in the environment.
    setenv("ALSOFT_DRIVERS", "null", 0);  // no sound card here
    std::string error;
    auto device = OpenALAudioDevice::Open(nullptr, error);
    ASSERT_NE(device, nullptr) << error;
    auto stereo = AudioClip::FromSamples("st", 2, 22050, test::Sine(300, 1.0f, 22050, 2));
    VoiceParams flat;
    VoiceParams positioned;
    positioned.spatialBlend = 1;
    positioned.position = {3, 0, 0};
    VoiceId a = device->Play(stereo, flat);
    // OpenAL positions mono buffers only; a stereo buffer would play without any place in space.
    VoiceId b = device->Play(stereo, positioned);  // needs the mono copy
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_TRUE(device->IsPlaying(a));
    EXPECT_TRUE(device->IsPlaying(b));
    device->Stop(a);
    // Stop takes effect at once, with no Advance in between.
    EXPECT_FALSE(device->IsPlaying(a));
    device->Advance(0.1f);
    EXPECT_TRUE(device->IsPlaying(b));
    // 0 is the id for "no voice".
    EXPECT_EQ(device->Play(nullptr, flat), 0u);
    device->Stop(12345);  // ignored
}

// OpenAL Soft's own wave driver writes what OpenAL mixed. It needs a process that has not used
// OpenAL yet, so the test runs itself again with only the child test selected.
TEST(AudioDeviceTest, OpenALWaveDriverWritesThePositionedVoice) {
    std::string dir = test::MakeTempDir();
    std::string out = dir + "/openal.wav";
    std::string conf = dir + "/alsoft.conf";
    // Names both the driver and the file it writes; the child finds this configuration through
    // ALSOFT_CONF.
    std::ofstream(conf) << "[general]\ndrivers = wave\n[wave]\nfile = " << out << "\n";
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("ALSOFT_CONF", conf.c_str(), 1);
        // Here 1 overwrites, as the parent may have set the null driver in an earlier test.
        setenv("ALSOFT_DRIVERS", "wave", 1);
        setenv("FOAM_OPENAL_WAVE_CHILD", "1", 1);
        // A cross-compiled test runs under an emulator, which must start the child too: the kernel
        // cannot run this program itself.
        std::vector<std::string> args;
#ifdef FOAM_TEST_EMULATOR
        std::istringstream words(FOAM_TEST_EMULATOR);
        // Splits at white space, so an emulator command may carry its own arguments ahead of the
        // test program.
        for (std::string w; words >> w;) args.push_back(w);
#endif
        // Resolved to a real path now, because after the exec the link would name whatever program
        // is then running.
        args.push_back(fs::read_symlink("/proc/self/exe").string());
        args.push_back("--gtest_filter=OpenALWaveChild.*");
        std::vector<char*> argv;
        // The pointers refer to the strings in args, so args must be complete before this loop and
        // stay unchanged until execv.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only if execv fails. _exit skips the exit handlers copied from the parent, and
        // the code 3 fails the status check there.
        _exit(3);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    // A failed assertion in the child gives a non-zero exit code, so it fails this test too.
    ASSERT_EQ(WEXITSTATUS(status), 0);
    std::string error;
    auto mixed = AudioClip::LoadFile(out, error);
    ASSERT_NE(mixed, nullptr) << error;
    ASSERT_EQ(mixed->channels(), 2);
    Window w = Measure(*mixed, 0, mixed->frames());
    EXPECT_GT(w.peakRight, 0.05f);
    // Compares the sides instead of exact levels, since the mixer's own panning decides those.
    EXPECT_GT(w.peakRight, 2 * w.peakLeft);
    fs::remove_all(dir);
}

TEST(OpenALWaveChild, PlayToTheRight) {
    // In a normal run of the whole suite this would play on whatever driver is set, so it needs
    // the parent's mark.
    if (!std::getenv("FOAM_OPENAL_WAVE_CHILD")) GTEST_SKIP() << "runs only as the child of the wave driver test";
    std::string error;
    auto device = OpenALAudioDevice::Open(nullptr, error);
    ASSERT_NE(device, nullptr) << error;
    auto tone = AudioClip::FromSamples("tone", 1, 44100, test::Sine(440, 0.3f, 44100, 1, 0.8f));
    VoiceParams p;
    p.spatialBlend = 1;
    p.position = {2, 0, 0};
    ASSERT_NE(device->Play(tone, p), 0u);
    // Playback runs in real time: 450 ms lets the 300 ms tone finish before the device is
    // destroyed.
    std::this_thread::sleep_for(std::chrono::milliseconds(450));
}

}  // namespace
}  // namespace engine
