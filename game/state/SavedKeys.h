// game/state/SavedKeys.h — every key the game keeps in the saved store, with its type and default.
//
// This is the only persistent state of the game. Key texts, value types and defaults are fixed:
// saved data of earlier runs must read with its old meaning. A read of an absent key, or of a key
// stored under another type, returns the default listed here (or, for the keys whose default comes
// from the scene or the settings, the one the reader passes). Writes are visible at once; the store
// makes them durable. The game never deletes a key.
//
//     int lives = SavedKeys::Get(world(), SavedKeys::Hp);        // 3 on a first run
//     SavedKeys::Set(world(), SavedKeys::Money, static_cast<float>(money));
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class World;
}

struct SavedKeys final {
    // A 32-bit signed integer key.
    struct IntKey {
        std::string_view name;
        int32_t defaultValue;
    };
    // A 32-bit float key.
    struct FloatKey {
        std::string_view name;
        float defaultValue;
    };
    // A 32-bit float key whose default the reader supplies (a scene position, a settings volume).
    struct ContextFloatKey {
        std::string_view name;
    };

    static constexpr FloatKey Money{"money", 200};           // balance, held as a 64-bit float in memory
    static constexpr FloatKey TimePlayed{"timePlayed", 0};   // seconds
    static constexpr IntKey Hp{"hp", 3};                     // lives; 0 or less at start: a new game
    static constexpr IntKey SpeedBooster{"speedBooster", 0}; // owned stock
    static constexpr IntKey ShieldBooster{"shieldBooster", 0};
    static constexpr FloatKey LastCPX{"lastCPX", 0};         // checkpoint, world coordinates
    static constexpr FloatKey LastCPY{"lastCPY", 0};
    static constexpr FloatKey LastCPZ{"lastCPZ", 0};
    static constexpr IntKey IsPlaying{"isPlaying", 0};       // mini-game: 0 none, 1..4 behind "Gate1".."Gate4"
    static constexpr IntKey IsFinished{"isFinished", 0};     // reserved: never written
    // Last safe position; the default is the matching coordinate of the player's scene position.
    static constexpr ContextFloatKey LastPosX{"lastPosX"};
    static constexpr ContextFloatKey LastPosY{"lastPosY"};
    static constexpr ContextFloatKey LastPosZ{"lastPosZ"};
    static constexpr IntKey Tut0{"tut0", 0};                 // 1: tutorial 0 (make small) done
    static constexpr IntKey Tut1{"tut1", 0};                 // 1: tutorial 1 (make big) done
    // Volumes 0..1 (0 = off); the defaults are the game settings' MusicVolume / SFXVolume.
    static constexpr ContextFloatKey Music{"music"};
    static constexpr ContextFloatKey Sfx{"sfx"};
    static constexpr IntKey SkinUsing{"skinUsing", 2};       // skin 2 is owned from the start
    static constexpr IntKey PetUsing{"petUsing", -1};        // -1: no pet

    // Key families: the prefix followed by the decimal id (no leading zeros, no separator).
    static constexpr std::string_view TutPrefix = "tut";                   // default 0
    static constexpr std::string_view SkinUnlockedPrefix = "skinUnlocked"; // default -1; 1 = owned
    static constexpr std::string_view PetUnlockedPrefix = "petUnlocked";   // default -1; 1 = owned
    static std::string TutKey(int id);           // "tut0"
    static std::string SkinUnlockedKey(int id);  // "skinUnlocked5"
    static std::string PetUnlockedKey(int id);
    static int32_t GetTut(engine::World& world, int id);
    static void SetTut(engine::World& world, int id, int32_t value);
    static int32_t GetSkinUnlocked(engine::World& world, int id);
    static void SetSkinUnlocked(engine::World& world, int id, int32_t value);
    static int32_t GetPetUnlocked(engine::World& world, int id);
    static void SetPetUnlocked(engine::World& world, int id, int32_t value);

    static int32_t Get(engine::World& world, const IntKey& key);
    static void Set(engine::World& world, const IntKey& key, int32_t value);
    static float Get(engine::World& world, const FloatKey& key);
    static void Set(engine::World& world, const FloatKey& key, float value);
    static float Get(engine::World& world, const ContextFloatKey& key, float defaultValue);
    static void Set(engine::World& world, const ContextFloatKey& key, float value);
};
