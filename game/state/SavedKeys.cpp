/*
 * Reads and writes the saved values through the world's PlayerPrefs. Single keys bring their name
 * in a key struct, while the numbered families build it from a prefix and an id. Nothing is cached
 * here, so each read asks the store again.
 */
#include "game/state/SavedKeys.h"

#include "engine/storage/PlayerPrefs.h"

namespace {

std::string Built(std::string_view prefix, int id) {
    std::string key(prefix);
    // The id is not checked: -1 would give a key such as "tut-1".
    key += std::to_string(id);
    return key;
}

engine::PlayerPrefs& Prefs(engine::World& world) { return engine::PlayerPrefs::Of(world); }

}  // namespace

std::string SavedKeys::TutKey(int id) { return Built(TutPrefix, id); }
std::string SavedKeys::SkinUnlockedKey(int id) { return Built(SkinUnlockedPrefix, id); }
std::string SavedKeys::PetUnlockedKey(int id) { return Built(PetUnlockedPrefix, id); }

// Ids 0 and 1 give the same texts as the Tut0 and Tut1 keys, so both ways reach one saved value
// and must keep the same default.
int32_t SavedKeys::GetTut(engine::World& world, int id) { return Prefs(world).GetInt(TutKey(id), 0); }
void SavedKeys::SetTut(engine::World& world, int id, int32_t value) { Prefs(world).SetInt(TutKey(id), value); }
int32_t SavedKeys::GetSkinUnlocked(engine::World& world, int id) { return Prefs(world).GetInt(SkinUnlockedKey(id), -1); }
void SavedKeys::SetSkinUnlocked(engine::World& world, int id, int32_t value) {
    Prefs(world).SetInt(SkinUnlockedKey(id), value);
}
int32_t SavedKeys::GetPetUnlocked(engine::World& world, int id) { return Prefs(world).GetInt(PetUnlockedKey(id), -1); }
void SavedKeys::SetPetUnlocked(engine::World& world, int id, int32_t value) {
    Prefs(world).SetInt(PetUnlockedKey(id), value);
}

int32_t SavedKeys::Get(engine::World& world, const IntKey& key) { return Prefs(world).GetInt(key.name, key.defaultValue); }
// The key's type picks the overload and so the stored type: an int passed with a FloatKey is
// converted and saved as a float.
void SavedKeys::Set(engine::World& world, const IntKey& key, int32_t value) { Prefs(world).SetInt(key.name, value); }
float SavedKeys::Get(engine::World& world, const FloatKey& key) {
    return Prefs(world).GetFloat(key.name, key.defaultValue);
}
void SavedKeys::Set(engine::World& world, const FloatKey& key, float value) { Prefs(world).SetFloat(key.name, value); }
float SavedKeys::Get(engine::World& world, const ContextFloatKey& key, float defaultValue) {
    return Prefs(world).GetFloat(key.name, defaultValue);
}
void SavedKeys::Set(engine::World& world, const ContextFloatKey& key, float value) {
    Prefs(world).SetFloat(key.name, value);
}
