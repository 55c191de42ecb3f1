#include "engine/core/Resources.h"

#include <mutex>

#include "engine/core/Log.h"

namespace engine {

namespace {
std::unordered_map<std::type_index, AssetLoaderFn>& Loaders() {
    static std::unordered_map<std::type_index, AssetLoaderFn> loaders;
    return loaders;
}
}  // namespace

void RegisterAssetLoader(std::type_index type, AssetLoaderFn loader) { Loaders()[type] = std::move(loader); }

bool Resources::SafeJoin(const std::string& root, std::string_view path, std::string& out) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos)
        return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        std::string_view seg = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (seg == "..") return false;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    out = root.empty() ? std::string(path) : root + "/" + std::string(path);
    return true;
}

std::shared_ptr<void> Resources::LoadUntyped(std::type_index type, std::string_view path, std::string* error) {
    Key key{type, std::string(path)};
    auto it = cache_.find(key);
    if (it != cache_.end()) {
        if (!it->second && error) *error = "could not be loaded";
        return it->second;
    }
    std::string message;
    std::shared_ptr<void> asset;
    auto loader = Loaders().find(type);
    std::string full;
    if (loader == Loaders().end()) {
        message = "no loader for this asset type";
    } else if (!SafeJoin(root_, path, full)) {
        message = "the path must stay inside the asset folder";
    } else {
        asset = loader->second(world_, full, message);
        if (!asset && message.empty()) message = "not found";
    }
    if (!asset) {
        LogError("asset '{}': {}", path, message);
        if (error) *error = message;
    }
    cache_.emplace(std::move(key), asset);
    return asset;
}

std::string Resources::PathOf(const void* asset) const {
    if (!asset) return {};
    for (auto& [k, v] : cache_)
        if (v.get() == asset) return k.path;
    return {};
}

}  // namespace engine
