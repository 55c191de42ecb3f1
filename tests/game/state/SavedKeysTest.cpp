/*
 * Pins down the saved keys: their names, value types and defaults, and how the numbered keys are
 * built. Reads and writes go through SavedKeys, while the raw PlayerPrefs store is used beside it
 * to check types or to plant values. Names and types must stay stable, because a changed one makes
 * existing saves read as defaults.
 */
#include "game/state/SavedKeys.h"

#include <gtest/gtest.h>

#include "tests/game/state/StateTestWorld.h"

namespace {

// Nothing has been saved in the fresh folder, so each read has to fall back to its default.
TEST(SavedKeysTest, FirstRunReadsTheTableDefaults) {
    StateTestWorld t;
    engine::World& w = t.world();
    struct IntCase {
        SavedKeys::IntKey key;
        const char* name;
        int32_t expected;
    };
    for (const IntCase& c : {IntCase{SavedKeys::Hp, "hp", 3}, IntCase{SavedKeys::SpeedBooster, "speedBooster", 0},
                             IntCase{SavedKeys::ShieldBooster, "shieldBooster", 0},
                             IntCase{SavedKeys::IsPlaying, "isPlaying", 0}, IntCase{SavedKeys::IsFinished, "isFinished", 0},
                             IntCase{SavedKeys::Tut0, "tut0", 0}, IntCase{SavedKeys::Tut1, "tut1", 0},
                             IntCase{SavedKeys::SkinUsing, "skinUsing", 2}, IntCase{SavedKeys::PetUsing, "petUsing", -1}}) {
        // The name is compared as well as the value, since a renamed key would still return the
        // right default here.
        EXPECT_EQ(c.key.name, c.name);
        EXPECT_EQ(SavedKeys::Get(w, c.key), c.expected) << c.name;
    }
    struct FloatCase {
        SavedKeys::FloatKey key;
        const char* name;
        float expected;
    };
    for (const FloatCase& c : {FloatCase{SavedKeys::Money, "money", 200}, FloatCase{SavedKeys::TimePlayed, "timePlayed", 0},
                               FloatCase{SavedKeys::LastCPX, "lastCPX", 0}, FloatCase{SavedKeys::LastCPY, "lastCPY", 0},
                               FloatCase{SavedKeys::LastCPZ, "lastCPZ", 0}}) {
        EXPECT_EQ(c.key.name, c.name);
        EXPECT_EQ(SavedKeys::Get(w, c.key), c.expected) << c.name;
    }
    // Keys whose default comes from the scene or the settings hand the reader's default back.
    EXPECT_EQ(SavedKeys::Get(w, SavedKeys::LastPosY, 12.5f), 12.5f);
    EXPECT_EQ(SavedKeys::Get(w, SavedKeys::Music, 0.7f), 0.7f);
    EXPECT_EQ(SavedKeys::Sfx.name, "sfx");
    EXPECT_EQ(SavedKeys::GetTut(w, 4), 0);
    // An id that was never saved reads -1, distinct from the 1 stored for an unlocked skin or pet.
    EXPECT_EQ(SavedKeys::GetSkinUnlocked(w, 5), -1);
    EXPECT_EQ(SavedKeys::GetPetUnlocked(w, 0), -1);
}

TEST(SavedKeysTest, BuiltKeysAppendTheDecimalId) {
    EXPECT_EQ(SavedKeys::TutKey(0), "tut0");
    EXPECT_EQ(SavedKeys::SkinUnlockedKey(5), "skinUnlocked5");
    // A two-digit id shows that the number is written out in full.
    EXPECT_EQ(SavedKeys::PetUnlockedKey(12), "petUnlocked12");
}

TEST(SavedKeysTest, WritesUseTheTableTypesAndSurviveARestart) {
    StateTestWorld t;
    SavedKeys::Set(t.world(), SavedKeys::Hp, 7);
    // 1234.5 and -3.25 have exact binary forms, so they can be compared for equality after the
    // restart.
    SavedKeys::Set(t.world(), SavedKeys::Money, 1234.5f);
    SavedKeys::Set(t.world(), SavedKeys::LastPosX, -3.25f);
    SavedKeys::SetSkinUnlocked(t.world(), 5, 1);
    EXPECT_EQ(t.prefs().store().TypeOf("hp"), engine::PrefType::Int);
    EXPECT_EQ(t.prefs().store().TypeOf("money"), engine::PrefType::Float);
    EXPECT_EQ(t.prefs().store().TypeOf("lastPosX"), engine::PrefType::Float);
    EXPECT_EQ(t.prefs().store().TypeOf("skinUnlocked5"), engine::PrefType::Int);

    // The new world opens the same folder, so these values can only come from what the old one
    // saved as it went.
    t.Restart();
    EXPECT_EQ(SavedKeys::Get(t.world(), SavedKeys::Hp), 7);
    EXPECT_EQ(SavedKeys::Get(t.world(), SavedKeys::Money), 1234.5f);
    EXPECT_EQ(SavedKeys::Get(t.world(), SavedKeys::LastPosX, 0), -3.25f);
    EXPECT_EQ(SavedKeys::GetSkinUnlocked(t.world(), 5), 1);
}

// Nothing is converted: money stored as the integer 5 reads as 200, not 5, and "1" stored as text
// leaves the tutorial at 0.
TEST(SavedKeysTest, AValueOfAnotherTypeReadsAsTheDefault) {
    StateTestWorld t;
    t.prefs().SetInt("money", 5);
    t.prefs().SetFloat("hp", 1.0f);
    t.prefs().SetString("tut0", "1");
    EXPECT_EQ(SavedKeys::Get(t.world(), SavedKeys::Money), 200);
    EXPECT_EQ(SavedKeys::Get(t.world(), SavedKeys::Hp), 3);
    EXPECT_EQ(SavedKeys::GetTut(t.world(), 0), 0);
}

}  // namespace
