// engine/core/Resources.h — assets loaded by path (audio clips, controllers, meshes, prefabs…).
//
// Asset types register a loader once per process (types are code). Each world has its own cache and
// its own asset root (default "assets"). Paths are relative to the root, use '/', and name no
// extension when a loader probes several ("Resources/FoamSurfaceAudio/pop" → ".wav" or ".ogg").
// A path may not leave the root ("..", absolute paths): such a request fails with an error.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

namespace engine {

class World;

// Loads one asset from `fullPath` (root already applied, extension not). On failure returns nullptr and
// fills `error`.
using AssetLoaderFn = std::function<std::shared_ptr<void>(World& world, const std::string& fullPath, std::string& error)>;

void RegisterAssetLoader(std::type_index type, AssetLoaderFn loader);

class Resources final {
public:
    explicit Resources(World& world) : world_(world) {}

    void SetRoot(std::string root) { root_ = std::move(root); }
    const std::string& root() const { return root_; }

    // Cached per path; nullptr (error logged once per path) when missing or bad.
    template <typename T>
    std::shared_ptr<T> Load(std::string_view path) {
        return std::static_pointer_cast<T>(LoadUntyped(typeid(T), path, nullptr));
    }
    // For callers that expect a resource may be absent: nullptr and no log line when no file exists for
    // the path (whatever its extension). A file that exists but fails to load is still an error, logged.
    template <typename T>
    std::shared_ptr<T> TryLoad(std::string_view path) {
        return std::static_pointer_cast<T>(LoadUntyped(typeid(T), path, nullptr, /*absenceExpected=*/true));
    }
    // Resources.Load of a resource folder: the path is relative to "<root>/Resources".
    template <typename T>
    std::shared_ptr<T> LoadResource(std::string_view path) {
        return Load<T>(std::string("Resources/") + std::string(path));
    }
    template <typename T>
    std::shared_ptr<T> TryLoadResource(std::string_view path) {
        return TryLoad<T>(std::string("Resources/") + std::string(path));
    }
    std::shared_ptr<void> LoadUntyped(std::type_index type, std::string_view path, std::string* error,
                                      bool absenceExpected = false);
    // The path an asset was loaded from ("" when unknown); for dumps.
    std::string PathOf(const void* asset) const;
    // Rejects absolute paths and ".." segments; returns the path joined to the root.
    static bool SafeJoin(const std::string& root, std::string_view path, std::string& out);
    void Clear() { cache_.clear(); }

private:
    World& world_;
    std::string root_ = "assets";
    struct Key {
        std::type_index type;
        std::string path;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const { return k.type.hash_code() ^ std::hash<std::string>()(k.path); }
    };
    struct Entry {
        std::shared_ptr<void> asset;
        std::string error;      // why it failed
        bool missing = false;   // no file for the path at all
        bool reported = false;  // the error was logged
    };
    std::unordered_map<Key, Entry, KeyHash> cache_;
};

}  // namespace engine
