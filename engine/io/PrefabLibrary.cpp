#include "engine/io/PrefabLibrary.h"

#include <algorithm>

namespace engine::io {

PrefabLibrary& PrefabLibrary::Of(World& world) {
    if (auto* library = world.GetService<PrefabLibrary>()) return *library;
    return world.AddService(std::make_unique<PrefabLibrary>());
}

void PrefabLibrary::Add(const GameObject& templateRoot, std::string path) { paths_[&templateRoot] = std::move(path); }

const std::string& PrefabLibrary::PathOf(const GameObject& templateRoot) const {
    static const std::string none;
    auto it = paths_.find(&templateRoot);
    // The address may have been reused by a later object; only templates can be prefab roots.
    if (it == paths_.end() || !templateRoot.isTemplate()) return none;
    return it->second;
}

bool PrefabLibrary::IsLoading(std::string_view path) const {
    return std::find(loading_.begin(), loading_.end(), path) != loading_.end();
}

}  // namespace engine::io
