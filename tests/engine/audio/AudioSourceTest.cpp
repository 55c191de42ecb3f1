/*
 * Checks how AudioSource settings become voices, using the null device, which makes no sound but
 * can be asked for its voices, their parameters and their mix. Tests set up sources in a World
 * with one listener and step it in frames of 0.125 s. Play and PlayOneShot only request a voice;
 * the audio update at the end of the next frame starts it. That first frame therefore adds no
 * playing time, which all the expected times below take into account.
 */
#include "engine/audio/AudioSource.h"

#include <gtest/gtest.h>

#include "AudioTestUtil.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {
namespace {

class AudioSourceTest : public ::testing::Test {
protected:
    AudioSourceTest() {
        camera_ = &world_.CreateGameObject("Main Camera");
        camera_->SetTag("MainCamera");
        camera_->AddComponent<AudioListener>();
        // Casting a reference throws if the World's device is of another type, so a changed
        // default shows up here and not as a null pointer later. The device stays owned by the
        // audio system.
        device_ = &dynamic_cast<NullAudioDevice&>(AudioSystem::Of(world_).device());
    }
    std::shared_ptr<AudioClip> Clip(float seconds) {
        return AudioClip::FromSamples("tone", 1, 8000, test::Sine(440, seconds, 8000));
    }
    // The World owns the object; names may repeat, as the table tests do.
    AudioSource& Source(const char* name, Vector3 position = {}) {
        GameObject& go = world_.CreateGameObject(name);
        go.transform().SetPosition(position);
        return go.AddComponent<AudioSource>();
    }
    void Frames(int n) {
        // 0.125 is exact in binary, so sums of frame times carry no rounding error.
        for (int i = 0; i < n; ++i) world_.Step(0.125f);
    }

    World world_;
    GameObject* camera_ = nullptr;
    NullAudioDevice* device_ = nullptr;
};

// The usage example: a looping music source and a one-shot, heard through the null device.
TEST_F(AudioSourceTest, HelloAudio) {
    AudioSource& music = Source("Music");
    music.clip = Clip(2.0f);
    music.loop = true;
    music.volume = 0.7f;
    music.Play();
    EXPECT_TRUE(music.isPlaying());  // at once, although the voice starts at the audio update
    Frames(1);
    ASSERT_EQ(device_->voices().size(), 1u);
    EXPECT_FLOAT_EQ(device_->Find(device_->voices()[0])->params.volume, 0.7f);
    Frames(25);
    EXPECT_TRUE(music.isPlaying());
    // The first frame only started the voice; 25 more make 3.125 s, and one 2 s pass is taken off.
    EXPECT_NEAR(music.time(), 1.125f, 1e-3);  // 3.125 s into a 2 s loop
    music.Stop();
    EXPECT_FALSE(music.isPlaying());
    Frames(1);
    EXPECT_TRUE(device_->voices().empty());
}

TEST_F(AudioSourceTest, VoicesEndAfterTheClipLengthScaledByPitch) {
    struct Case {
        float length;
        float pitch;
        bool oneShot;
        // Length / pitch / 0.125: 1 s at pitch 2 lasts 0.5 s, which is 4 frames.
        int framesPlaying;  // frames of 0.125 s during which isPlaying stays true
    };
    const Case cases[] = {
        {1.0f, 1.0f, false, 8},
        {1.0f, 1.0f, true, 8},
        {1.0f, 2.0f, false, 4},
        {0.25f, 1.0f, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " s, pitch " << c.pitch << (c.oneShot ? ", one-shot" : ""));
        AudioSource& s = Source("Sfx");
        s.pitch = c.pitch;
        if (c.oneShot) s.PlayOneShot(Clip(c.length), 0.5f);
        else {
            s.clip = Clip(c.length);
            s.Play();
        }
        Frames(1);  // the voice starts at the end of this frame
        int playing = 0;
        // The limit of 40 frames ends the loop if a voice never stops; the count then fails the
        // check.
        for (int i = 0; i < 40 && s.isPlaying(); ++i, ++playing) Frames(1);
        EXPECT_EQ(playing, c.framesPlaying);
        EXPECT_TRUE(device_->voices().empty());
        // Removed at once, so that the next case starts with no source left over.
        world_.DestroyImmediate(&s.gameObject());
    }
}

TEST_F(AudioSourceTest, PlayRestartsAndOneShotsOverlapUntilStop) {
    AudioSource& s = Source("Player");
    s.clip = Clip(1.0f);
    s.Play();
    // Brings the voice to 0.25 s, so a Play that failed to restart would show in time() below.
    Frames(3);
    s.Play();  // restarts from the beginning
    s.PlayOneShot(Clip(1.0f));
    s.PlayOneShot(Clip(1.0f), 0.25f);
    s.volume = 0.8f;  // set after the calls, applies to their start
    Frames(1);
    auto voices = device_->voices();
    // The restarted clip and two one-shots; the first clip's old voice is gone.
    ASSERT_EQ(voices.size(), 3u);
    EXPECT_NEAR(s.time(), 0.0f, 1e-5);
    EXPECT_FLOAT_EQ(device_->Find(voices[0])->params.volume, 0.8f);
    // Source volume times the one-shot's own scale: 0.8 * 0.25 = 0.2.
    EXPECT_FLOAT_EQ(device_->Find(voices[2])->params.volume, 0.2f);
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
    // Stop clears the one-shots too, and without waiting for a frame.
    EXPECT_TRUE(device_->voices().empty());

    CaptureLogSink log;
    ScopedLogSink scoped(log);
    s.PlayOneShot(nullptr);
    // The message must name the object, so that a missing clip can be traced to its source.
    EXPECT_TRUE(log.Contains("/Player"));
}

TEST_F(AudioSourceTest, DisablingDestroyingOrMutingTheSource) {
    AudioSource& a = Source("A");
    a.clip = Clip(5.0f);
    a.Play();
    AudioSource& b = Source("B");
    b.clip = Clip(5.0f);
    b.Play();
    AudioSource& c = Source("C");
    c.clip = Clip(5.0f);
    c.mute = true;
    c.outputGroup = "SFX";
    c.Play();
    Frames(1);
    ASSERT_EQ(device_->voices().size(), 3u);

    a.gameObject().SetActive(false);
    EXPECT_FALSE(a.isPlaying());
    world_.Destroy(&b.gameObject());
    // Lets the deferred Destroy take effect; one step later only C still has a voice.
    Frames(1);
    ASSERT_EQ(device_->voices().size(), 1u);  // muted sources keep playing silently
    EXPECT_EQ(device_->Find(device_->voices()[0])->params.volume, 0.0f);

    c.mute = false;
    AudioSystem::Of(world_).SetGroupVolume("SFX", 0.5f);
    Frames(1);
    // Unmuted volume 1 times the group's 0.5, applied to the running voice at the next update.
    EXPECT_FLOAT_EQ(device_->Find(device_->voices()[0])->params.volume, 0.5f);

    // playOnAwake starts the clip whenever the source becomes enabled.
    a.playOnAwake = true;
    a.gameObject().SetActive(true);
    EXPECT_TRUE(a.isPlaying());
}

TEST_F(AudioSourceTest, PositionedSourcesAttenuateAndPanFlatOnesDoNot) {
    // Away from the origin, so a mix computed from world positions instead of offsets from the
    // listener would fail.
    camera_->transform().SetPosition({10, 0, 0});
    struct Case {
        const char* name;
        float blend;
        Vector3 offset;  // from the listener
        float yaw;       // of the listener, degrees
        float gain;
        float pan;
    };
    // Gain is min distance over distance, 4 / 8 = 0.5, and stays 1 inside the min distance. Past
    // the max distance it stops falling: at 1000 it is still 4 / 500 = 0.008. A half blend lies
    // midway between flat and positioned: gain (1 + 0.5) / 2 = 0.75, pan 0.5.
    const Case cases[] = {
        {"flat, far away", 0, {40, 0, 0}, 0, 1.0f, 0},
        {"positioned inside min distance", 1, {0, 0, 3}, 0, 1.0f, 0},
        {"positioned at 2x min distance, right", 1, {8, 0, 0}, 0, 0.5f, 1},
        {"positioned, left", 1, {-8, 0, 0}, 0, 0.5f, -1},
        {"listener turned around", 1, {8, 0, 0}, 180, 0.5f, -1},
        {"beyond max distance", 1, {0, 0, 1000}, 0, 4.0f / 500.0f, 0},
        {"half blend", 0.5f, {8, 0, 0}, 0, 0.75f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A half turn swaps the listener's sides, so a sound at +x moves from pan 1 to -1.
        camera_->transform().SetRotation(Quaternion::Euler(0, c.yaw, 0));
        AudioSource& s = Source("FoamSurfaceSFX_", Vector3(10, 0, 0) + c.offset);
        s.clip = Clip(1.0f);
        s.spatialBlend = c.blend;
        s.minDistance = 4;
        s.Play();
        Frames(1);
        ASSERT_EQ(device_->voices().size(), 1u);
        SpatialMix mix = device_->MixOf(device_->voices()[0]);
        EXPECT_NEAR(mix.gain, c.gain, 1e-4);
        EXPECT_NEAR(mix.pan, c.pan, 1e-4);
        world_.DestroyImmediate(&s.gameObject());
        // Gives the device a frame to drop the voice, as the next case expects exactly one.
        Frames(1);
    }
}

TEST_F(AudioSourceTest, PauseHoldsEveryVoice) {
    AudioSource& s = Source("S");
    s.clip = Clip(1.0f);
    s.Play();
    Frames(3);
    world_.SetPaused(true);
    // 2.5 s, more than the whole 1 s clip; a voice that ran on would have ended.
    Frames(20);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.25f, 1e-4);
    world_.SetPaused(false);
    Frames(1);
    // One frame past 0.25 s: the voice resumes where it stood and does not catch up.
    EXPECT_NEAR(s.time(), 0.375f, 1e-4);
}

}  // namespace
}  // namespace engine
