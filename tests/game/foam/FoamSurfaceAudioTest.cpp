// The foam step's sounds: size words, clip paths, the cool-down, the landing fallback and foam audio
// switched off.
#include "engine/core/Log.h"
#include "tests/game/foam/FoamTestWorld.h"

using namespace engine;
using foam_test::FoamWorldTest;
using Kind = ControlPlayer::FoamSurfaceKind;

// Checks how ControlPlayer chooses, loads and limits its foam sounds. A surface entry is turned
// into a clip name, the name is looked up in the resource folder, and a played sound is counted
// through the scene object it leaves behind. Popped state, pressed state and the cool-down carry
// over from call to call within a test, so the order of the steps matters. The later tests enter
// through the walking and landing calls, where speed, the grounded flag and the enable switch
// decide the outcome.
TEST_F(FoamWorldTest, SoundNameFromKindAndLargestWorldScale) {
    struct Case {
        Vector3 scale;
        Kind kind;
        const char* expected;
    };
    // The largest absolute axis picks the size word: 0.75 is still small, 0.76 is medium and 1.25
    // is already large. {0.5, -1, 0.5} gives medium because -1 counts as 1, and {2, 0.5, 0.5}
    // gives large although two axes are small.
    for (Case c : {Case{{0.75f, 0.75f, 0.75f}, Kind::BubbleWrap, "小泡泡纸"}, Case{{0.76f, 0.5f, 0.5f}, Kind::BubbleWrap, "中泡泡纸"},
                   Case{{1.25f, 1, 1}, Kind::Keyboard, "大按键声"}, Case{{2, 0.5f, 0.5f}, Kind::BubbleWrap, "大泡泡纸"},
                   Case{{0.5f, -1, 0.5f}, Kind::Keyboard, "中按键声"}, Case{{1, 1, 1}, Kind::None, ""}}) {
        GameObject& g = world.CreateGameObject("S");
        g.transform().SetLocalScale(c.scale);
        EXPECT_EQ(player->GetFoamSurfaceSfxName({&g.transform(), nullptr, nullptr, c.kind}), c.expected) << c.scale.x;
    }
    // Without a transform the scale falls back to 1, which lies in the medium range.
    EXPECT_FLOAT_EQ(player->GetFoamSurfaceScale(nullptr), 1);
}

TEST_F(FoamWorldTest, ClipFolderIsTrimmedAndMissingClipsWarnOnce) {
    // A leading slash and a trailing backslash are both stripped, so this spelling and the plain
    // one below must give the very same clip object.
    player->foamSurfaceAudioResourceFolder = "/FoamSurfaceAudio\\";
    auto clip = player->LoadFoamSurfaceAudioClip("小泡泡纸");
    ASSERT_TRUE(clip);
    player->foamSurfaceAudioResourceFolder = "FoamSurfaceAudio";
    EXPECT_EQ(player->LoadFoamSurfaceAudioClip("小泡泡纸"), clip);

    CaptureLogSink log;
    ScopedLogSink scope(log);
    // With an empty folder the path is the clip name alone, without a separator, so the warning
    // text and the recorded name are the same string.
    player->foamSurfaceAudioResourceFolder = "";
    EXPECT_FALSE(player->LoadFoamSurfaceAudioClip("小泡泡纸")) << "an empty folder loads the bare name";
    EXPECT_FALSE(player->LoadFoamSurfaceAudioClip("小泡泡纸"));
    size_t warnings = 0;
    for (const LogEntry& e : log.entries())
        if (e.text == "Missing foam surface audio Resources clip: 小泡泡纸") ++warnings;
    EXPECT_EQ(warnings, 1u);
    EXPECT_EQ(ControlPlayer::s_missingFoamSurfaceAudioClips.count("小泡泡纸"), 1u);
}

TEST_F(FoamWorldTest, PopsInsideTheCooldownAreSilentButAKeyStillClicks) {
    GameObject& a = Box("paomo_a", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    GameObject& b = Box("paomo_b", {3, 0, 0}, {0.5f, 0.5f, 0.5f});
    GameObject& key = Key("Key", {6, 0, 0});
    // Renderer and surface component stay null, so these calls rest on the transform and the kind
    // alone.
    auto entry = [](GameObject& g, Kind k) { return FoamSurfaceEntry{&g.transform(), nullptr, nullptr, k}; };
    EXPECT_TRUE(player->TryPlayFoamSurfaceSound(entry(a, Kind::BubbleWrap), true, false, false));
    EXPECT_EQ(SoundObjects("小泡泡纸"), 1);
    // Frames run at 60 per second, so the second bubble pops well inside the 0.16 s cool-down.
    Frames(6);  // 0.1 s later
    EXPECT_TRUE(player->TryPlayFoamSurfaceSound(entry(b, Kind::BubbleWrap), true, false, false)) << "it popped";
    EXPECT_TRUE(ControlPlayer::IsBubbleSurfacePopped(&b.transform()));
    EXPECT_EQ(SoundObjects("小泡泡纸"), 1) << "silently";
    EXPECT_FALSE(player->TryPlayFoamSurfaceSound(entry(key, Kind::Keyboard), true, false, false))
        << "a key answers with the suppress flag it was given";
    EXPECT_EQ(SoundObjects("中按键声"), 1) << "the click ignores the cool-down";

    // 12 more frames make 0.3 s since the first pop, so the silence below comes from the bubble
    // being popped already. The two calls differ in the last flag only, and the result follows it.
    Frames(12);  // past the cool-down: a popped bubble stays silent and reports the sound handled
    EXPECT_TRUE(player->TryPlayFoamSurfaceSound(entry(a, Kind::BubbleWrap), true, false, true));
    EXPECT_FALSE(player->TryPlayFoamSurfaceSound(entry(a, Kind::BubbleWrap), true, false, false));
}

TEST_F(FoamWorldTest, SlowWalkingPopsOnlyOnTheFirstGroundedFrame) {
    GameObject& bubble = Box("paomo_a", {0, 0, 0});
    Feet({0, 0.5f, 0});
    player->SetGroundedForTest(true);
    // Marks the player as already standing, so that the first call below counts as walking and has
    // to pass the speed check.
    player->wasGroundedForFoamAudio = true;
    player->speed = 0.1f;
    player->HandleFoamSurfaceAudio(true);
    EXPECT_FALSE(ControlPlayer::IsBubbleSurfacePopped(&bubble.transform())) << "too slow";
    player->HandleFoamSurfaceAudio(false);  // landing
    EXPECT_TRUE(ControlPlayer::IsBubbleSurfacePopped(&bubble.transform()));
    EXPECT_EQ(SoundObjects("中泡泡纸"), 1);
}

TEST_F(FoamWorldTest, LandingFallsBackToTheGenericSoundOnlyOffFoam) {
    GameObject& bubble = Box("paomo_a", {0, 0, 0});
    // A unit box centred on the origin has its top at 0.5, so the foot point rests right on the
    // bubble.
    Feet({0, 0.5f, 0});
    EXPECT_TRUE(player->TryPlayFoamSurfaceSound(true, true)) << "landing on a bubble pops it and sounds";
    EXPECT_TRUE(ControlPlayer::IsBubbleSurfacePopped(&bubble.transform()));
    EXPECT_TRUE(player->TryPlayFoamSurfaceSound(true, true)) << "an already popped bubble suppresses too";
    Feet({30, 0.5f, 0});
    EXPECT_FALSE(player->TryPlayFoamSurfaceSound(true, true)) << "ordinary ground";
    // Back on the popped bubble, which returned true a moment ago, so the enable switch is the one
    // thing that can turn the answer to false.
    Feet({0, 0.5f, 0});
    player->foamSurfaceAudioEnabled = false;
    EXPECT_FALSE(player->TryPlayFoamSurfaceSound(true, true)) << "foam audio off: always the generic sound";
}

TEST_F(FoamWorldTest, FoamAudioOffNeitherPopsNorPressesByWalking) {
    GameObject& bubble = Box("paomo_a", {0, 0, 0});
    GameObject& key = Box("keyboard_k", {4, 0, 0}, {1, 0.4f, 1});
    player->foamSurfaceAudioEnabled = false;
    player->SetGroundedForTest(true);
    // Enough speed, plus the landing argument below, would normally set off both surfaces; the
    // switch alone must hold them back.
    player->speed = 5;
    // Each foot height is the top of its box: 0.5 for the unit bubble, 0.2 for the key that is 0.4
    // high.
    for (Vector3 feet : {Vector3{0, 0.5f, 0}, Vector3{4, 0.2f, 0}}) {
        Feet(feet);
        player->HandleFoamSurfaceAudio(false);
    }
    EXPECT_FALSE(ControlPlayer::IsBubbleSurfacePopped(&bubble.transform()));
    EXPECT_FALSE(ControlPlayer::IsKeyboardSurfacePressed(&key.transform()));
    // The grounded state is still tracked while foam audio is off.
    EXPECT_TRUE(player->wasGroundedForFoamAudio);
}
