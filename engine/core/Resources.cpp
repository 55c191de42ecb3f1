/*
 * Turns a type and a relative path into a shared asset. LoadUntyped looks in the per-world cache
 * first; on a miss it finds the process-wide loader for the type, has SafeJoin check and join the
 * path, runs the loader and stores the outcome. Failures are stored like successes, so a path that
 * failed is not tried again until Clear empties the cache. A loader must therefore be registered
 * before the first request for its type.
 */
#include "engine/core/Resources.h"

#include <filesystem>
#include <mutex>

#include "engine/core/Log.h"

namespace engine {

namespace {
std::unordered_map<std::type_index, AssetLoaderFn>& Loaders() {
    static std::unordered_map<std::type_index, AssetLoaderFn> loaders;
    return loaders;
}
}  // namespace

namespace {
// True when a file exists at `full` or at `full` with some extension (loaders probe several).
bool AnyFileFor(const std::string& full) {
    namespace fs = std::filesystem;
    // With an error_code these calls report failure instead of throwing; an absent or unreadable
    // folder then counts as holding no file.
    std::error_code ec;
    if (fs::exists(full, ec)) return true;
    fs::path p(full);
    fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
    // The dot keeps longer names out: "pop." matches "pop.wav" but not "popcorn.wav".
    std::string stem = p.filename().string() + ".";
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind(stem, 0) == 0) return true;
    return false;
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
        // Only a whole segment counts, so "a..b/c" passes while "a/../b" is refused.
        if (seg == "..") return false;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    out = root.empty() ? std::string(path) : root + "/" + std::string(path);
    return true;
}

std::shared_ptr<void> Resources::LoadUntyped(std::type_index type, std::string_view path, std::string* error,
                                             bool absenceExpected) {
    Key key{type, std::string(path)};
    auto it = cache_.find(key);
    if (it == cache_.end()) {
        Entry entry;
        auto loader = Loaders().find(type);
        std::string full;
        if (loader == Loaders().end()) {
            entry.error = "no loader for this asset type";
        } else if (!SafeJoin(root_, path, full)) {
            entry.error = "the path must stay inside the asset folder";
        } else {
            entry.asset = loader->second(world_, full, entry.error);
            if (!entry.asset) {
                // Set only after a loader ran and failed, so an unregistered type or a refused
                // path is logged even for callers that expect absence.
                entry.missing = !AnyFileFor(full);
                if (entry.error.empty()) entry.error = "not found";
            }
        }
        it = cache_.emplace(std::move(key), std::move(entry)).first;
    }
    Entry& entry = it->second;
    if (entry.asset) return entry.asset;
    if (error) *error = entry.error;
    // Logged once per path, unless the caller expects it may be absent and it is.
    if (!entry.reported && !(absenceExpected && entry.missing)) {
        entry.reported = true;
        LogError("asset '{}': {}", it->first.path, entry.error);
    }
    return nullptr;
}

// Scans the whole cache, so the cost grows with the number of entries.
std::string Resources::PathOf(const void* asset) const {
    if (!asset) return {};
    for (auto& [k, v] : cache_)
        if (v.asset.get() == asset) return k.path;
    return {};
}

}  // namespace engine
