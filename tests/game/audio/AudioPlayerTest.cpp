// The sound table: flat and positioned effects, the spacing rule, music, the toggles and their keys.
#include "game/audio/AudioPlayer.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/draw/Texture.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/audio/GlobalAudioPlayer.h"
#include "game/props/TimeToLive.h"
#include "tests/game/ui/UiTestWorld.h"

using namespace engine;

namespace {

// The number of samples fixes the length: Beep(0.3f) makes 2400 samples at 8000 per second, a clip
// of 0.3 s. The lifetime of positioned effects is checked against that length.
std::shared_ptr<AudioClip> Beep(float seconds) {
    std::vector<int16_t> samples(static_cast<size_t>(seconds * 8000), 1000);
    return AudioClip::FromSamples("beep", 1, 8000, std::move(samples));
}

// Sets up one sound table with three rows, two of which share the name "OnLand". The tests reach
// it either through the player pointer or through the global functions, which use the player that
// registered itself.
class AudioPlayerTest : public ui_test::UiWorldTest {
protected:
    void SetUp() override {
        // Installed before any AudioSource is created. The null device lets clips play and end in
        // world time without sound hardware.
        AudioSystem::Install(world, CreateNullAudioDevice());
        GameObject& g = world.CreateGameObject("Audio");
        // The player reads its volumes and its table when it starts, so it is activated only after
        // everything below is filled in.
        g.SetActive(false);
        g.AddComponent<AudioSource>().playOnAwake = false;
        player = &g.AddComponent<AudioPlayer>();
        // Music and effects get different volumes, so a mix-up of the two shows in the expected
        // numbers.
        player->settings.MusicVolume = 0.7f;
        player->settings.SFXVolume = 0.9f;
        AudioItem land;
        land.name = "OnLand";
        land.MinTimeBetweenCall = 0.2f;
        land.clip = {Beep(0.3f)};
        // The copy is made before the spacing is set to 0. The two rows then differ only in their
        // spacing, and a refusal of the second row can only come from the first.
        AudioItem land2 = land;
        land2.MinTimeBetweenCall = 0;
        AudioItem bgm;
        bgm.name = "BGM";
        bgm.volume = 0.5f;
        bgm.clip = {Beep(1)};
        // "BGM" must stay the last row: the scene-change test swaps its clip through
        // AudioList.back().
        player->AudioList = {land, land2, bgm};
        g.SetActive(true);
    }
    // Counts objects that have the given name and an AudioSource, inactive ones included. The
    // visitor returns true to go on to the next object. It also serves to count the "Music"
    // objects.
    int Positioned(const std::string& name) {
        int n = 0;
        world.VisitObjects(true, [&](GameObject& o) {
            n += o.name() == name && o.GetComponent<AudioSource>() != nullptr;
            return true;
        });
        return n;
    }
    AudioPlayer* player = nullptr;
};

}  // namespace

TEST_F(AudioPlayerTest, SpacingRuleStopsTheWholePositionedCall) {
    EXPECT_EQ(GlobalAudioPlayer::audioPlayer.get(), player);
    GlobalAudioPlayer::PlaySFXAtPosition("OnLand", {1, 2, 3});
    EXPECT_EQ(Positioned("OnLand"), 2) << "both rows of the name play";
    Frames(6);  // 0.1 s: too soon for the first row, so neither plays
    GlobalAudioPlayer::PlaySFXAtPosition("OnLand", {1, 2, 3});
    EXPECT_EQ(Positioned("OnLand"), 2);
    // Now 18 frames, or 0.3 s, have passed since the first call, more than the spacing of 0.2 s.
    // Both rows play again next to the two earlier objects, which makes four.
    Frames(12);
    GlobalAudioPlayer::PlaySFXAtPosition("OnLand", {1, 2, 3});
    EXPECT_EQ(Positioned("OnLand"), 4);
    GameObject* one = world.Find("OnLand");
    ASSERT_NE(one, nullptr);
    EXPECT_FLOAT_EQ(one->GetComponent<AudioSource>()->spatialBlend, 1);
    EXPECT_FLOAT_EQ(one->GetComponent<AudioSource>()->minDistance, 4);
    EXPECT_NEAR(one->GetComponent<TimeToLive>()->LifeTime, 0.3f, 1e-3f);
    // Half a second is longer than the 0.3 s clip, so all four objects must have outlived their
    // time.
    Frames(30);
    EXPECT_EQ(Positioned("OnLand"), 0) << "each removes itself when its clip ends";
}

TEST_F(AudioPlayerTest, UnknownNamesLogAndEmptyNamesAreIgnored) {
    CaptureLogSink log;
    ScopedLogSink scoped(log);
    GlobalAudioPlayer::PlaySFX("Nope");
    GlobalAudioPlayer::PlaySFX("");
    EXPECT_TRUE(log.Contains("no sfx found with name: Nope"));
    // Exactly one entry: the unknown name was logged and the empty one was dropped silently.
    EXPECT_EQ(log.entries().size(), 1u);
}

TEST_F(AudioPlayerTest, MusicLoopsAndTheTogglesSaveTheirVolumes) {
    Frames(1);  // first start: "BGM"
    ASSERT_TRUE(player->MusicSource);
    EXPECT_TRUE(player->MusicSource->loop);
    // The source's volume is the player's music volume times the row's own volume, here 0.7 × 0.5
    // = 0.35.
    EXPECT_NEAR(player->MusicSource->volume, 0.7f * 0.5f, 1e-5f);
    // The argument selects the channel, not the new state: true toggles the music, false the
    // effects.
    player->ToggleSound(true);
    EXPECT_FLOAT_EQ(player->musicVolume, 0);
    EXPECT_FLOAT_EQ(player->MusicSource->volume, 0);
    player->ToggleSound(true);
    EXPECT_FLOAT_EQ(player->musicVolume, 0.7f) << "back on at the settings' value";
    player->ToggleSound(false);
    PlayerPrefs& prefs = PlayerPrefs::Of(world);
    // The default of -1 separates a key that was never saved from a saved 0, which is a valid
    // "off" value.
    EXPECT_FLOAT_EQ(prefs.GetFloat("music", -1), 0.7f);
    EXPECT_FLOAT_EQ(prefs.GetFloat("sfx", -1), 0);
    GlobalAudioPlayer::PlayMusic("");
    EXPECT_FALSE(player->MusicSource->isPlaying()) << "an unknown music name leaves silence";
}

TEST_F(AudioPlayerTest, TogglesStartOffFromASavedZeroAndShowTheirPictures) {
    PlayerPrefs& prefs = PlayerPrefs::Of(world);
    // Written before the second player is activated, because the saved volumes are read at its
    // start.
    prefs.SetFloat("music", 0);
    prefs.SetFloat("sfx", 0);
    auto knob = [&](const char* name) {
        GameObject& k = world.CreateGameObject(name);
        k.AddComponent<Image>();
        return &RectTransform::Of(k);
    };
    GameObject& g = world.CreateGameObject("Audio2");
    g.SetActive(false);
    g.AddComponent<AudioSource>().playOnAwake = false;
    AudioPlayer& next = g.AddComponent<AudioPlayer>();  // the next run's sound table
    next.settings = player->settings;
    next.AudioList = player->AudioList;
    // Entry 0 is the picture for on and entry 1 the one for off.
    next.statusBtn = {Texture::Solid(Color(0.3f, 0.85f, 0.4f)), Texture::Solid(Color(0.6f, 0.6f, 0.6f))};
    next.musicBtn = knob("MusicKnob");
    next.sfxBtn = knob("SfxKnob");
    g.SetActive(true);
    Frames(1);
    EXPECT_FLOAT_EQ(next.musicVolume, 0);
    EXPECT_FLOAT_EQ(next.sfxVolume, 0);
    ASSERT_TRUE(next.MusicSource);
    EXPECT_FLOAT_EQ(next.MusicSource->volume, 0) << "the music starts silent";
    for (RectTransform* k : {next.musicBtn.get(), next.sfxBtn.get()}) {
        // The knob slides by its pivot: x is 1 when off and 0 when on. Here it must already be at
        // the off end after the first frame.
        EXPECT_FLOAT_EQ(k->pivot.x, 1) << "off";
        EXPECT_EQ(k->GetComponent<Image>()->sprite, next.statusBtn[1]);
    }

    next.ToggleSound(false);
    // The slide takes several frames; ten are enough for the pivot to arrive exactly at 0.
    Frames(10);
    EXPECT_FLOAT_EQ(next.sfxVolume, 0.9f);
    EXPECT_FLOAT_EQ(next.sfxBtn->pivot.x, 0) << "slid to on";
    EXPECT_EQ(next.sfxBtn->GetComponent<Image>()->sprite, next.statusBtn[0]);
    // Only the effects were toggled, so the music knob and its saved 0 must be unchanged.
    EXPECT_EQ(next.musicBtn->GetComponent<Image>()->sprite, next.statusBtn[1]);
    EXPECT_FLOAT_EQ(prefs.GetFloat("sfx", -1), 0.9f);
    EXPECT_FLOAT_EQ(prefs.GetFloat("music", -1), 0);
}

TEST_F(AudioPlayerTest, TheMusicCarriesOnIntoTheNextSceneAtThatScenesVolume) {
    Frames(30);  // half a second of "BGM" on the first scene's player
    Scene* first = player->gameObject().scene();
    ASSERT_NE(first, nullptr);
    // A plain pointer, used later to prove identity: the next scene's player must hold this very
    // object and not a copy of the same name.
    GameObject* music = player->music.get();
    ASSERT_NE(music, nullptr);
    float playedFor = player->MusicSource->time();
    ASSERT_GT(playedFor, 0.3f);
    PlayerPrefs::Of(world).SetFloat("music", 0.35f);  // the next scene's player reads its own volume
    // Copied, not referenced, because unloading the first scene destroys the player that holds
    // them.
    const std::vector<AudioItem> table = player->AudioList;  // the first player goes with its scene
    const GameSettings settings = player->settings;

    // The next scene's player with the same table, and one whose "BGM" is another track.
    auto nextScene = [&](const char* name, std::shared_ptr<AudioClip> bgm) -> AudioPlayer& {
        // The new player is activated while the old scene still exists, and only then is the old
        // scene unloaded. This order gives the new player a running track to take over; unloading
        // first would leave it nothing to find.
        Scene* before = world.activeScene();
        Scene& scene = world.CreateScene(name);
        world.SetActiveScene(scene);
        GameObject& g = world.CreateGameObject("Audio");
        g.SetActive(false);
        g.AddComponent<AudioSource>().playOnAwake = false;
        AudioPlayer& next = g.AddComponent<AudioPlayer>();
        next.settings = settings;
        next.AudioList = table;
        if (bgm) next.AudioList.back().clip = {bgm};
        g.SetActive(true);
        world.UnloadScene(*before);
        Frames(1);
        return next;
    };
    AudioPlayer& game = nextScene("Game", nullptr);
    EXPECT_EQ(game.music.get(), music) << "the same music object, taken over";
    ASSERT_TRUE(game.MusicSource);
    EXPECT_TRUE(game.MusicSource->isPlaying());
    // A restarted track would be only a frame or so old, far below the time already played.
    EXPECT_GT(game.MusicSource->time(), playedFor) << "not restarted";
    // The saved 0.35 is used and not the settings' 0.7: 0.35 × 0.5 = 0.175.
    EXPECT_NEAR(game.MusicSource->volume, 0.35f * 0.5f, 1e-5f);
    EXPECT_EQ(Positioned("Music"), 1) << "never two tracks at once";
    game.ToggleSound(true);
    EXPECT_FLOAT_EQ(music->GetComponent<AudioSource>()->volume, 0) << "the toggle mutes the carried track";
    game.ToggleSound(true);

    // A separate clip object. The carried track is kept or replaced according to the clip, since
    // the row is still called "BGM".
    std::shared_ptr<AudioClip> other = Beep(2);
    AudioPlayer& third = nextScene("Other", other);
    ASSERT_TRUE(third.MusicSource);
    EXPECT_EQ(third.MusicSource->clip, other) << "another track replaces the carried one";
    // The count is taken one frame later, so that the replaced music object has had time to go.
    Frames(1);
    EXPECT_EQ(Positioned("Music"), 1);
}
