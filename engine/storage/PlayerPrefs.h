// engine/storage/PlayerPrefs.h — the game's saved key-value store as a world service.
//
// PlayerPrefs::Of(world) opens the store in Application::Of(world).persistentDataPath() on first use
// (the app sets that folder from --save-dir before the first frame). Queued writes are committed at
// the end of every frame; a pause saves and checkpoints; destroying the world saves everything.
// See KeyValueStore.h for the value rules and durability.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/World.h"
#include "engine/storage/KeyValueStore.h"

namespace engine {

class PlayerPrefs final : public WorldService {
public:
    explicit PlayerPrefs(std::string directory) : store_(std::move(directory)) {}

    static PlayerPrefs& Of(World& world);

    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const { return store_.GetInt(key, defaultValue); }
    float GetFloat(std::string_view key, float defaultValue = 0) const { return store_.GetFloat(key, defaultValue); }
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const {
        return store_.GetString(key, defaultValue);
    }
    bool HasKey(std::string_view key) const { return store_.HasKey(key); }
    void SetInt(std::string_view key, int32_t value) { store_.SetInt(key, value); }
    void SetFloat(std::string_view key, float value) { store_.SetFloat(key, value); }
    void SetString(std::string_view key, std::string_view value) { store_.SetString(key, value); }
    void DeleteKey(std::string_view key) { store_.DeleteKey(key); }
    void DeleteAll() { store_.DeleteAll(); }
    void Save() { store_.Save(); }  // waits until the writes are in the database

    KeyValueStore& store() { return store_; }
    const KeyValueStore& store() const { return store_; }

    void EndOfFrame(World&) override { store_.Commit(); }
    void OnApplicationPause(World&, bool paused) override {
        if (paused) store_.Checkpoint();
    }
    // After the other services' end-of-frame work, so writes made there join this frame's commit.
    int order() const override { return 1000; }

private:
    KeyValueStore store_;
};

}  // namespace engine
