// engine/io/PrefabLibrary.h — which template roots came from which prefab file, per world.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/World.h"

namespace engine::io {

class PrefabLibrary final : public WorldService {
public:
    static PrefabLibrary& Of(World& world);  // created on first use

    void Add(const GameObject& templateRoot, std::string path);
    // Resource path of the prefab whose template root this is; "" for other objects.
    const std::string& PathOf(const GameObject& templateRoot) const;

    // Prefabs being loaded right now, innermost last (a prefab that contains itself is an error).
    bool IsLoading(std::string_view path) const;
    void BeginLoading(std::string path) { loading_.push_back(std::move(path)); }
    void EndLoading() { loading_.pop_back(); }

private:
    std::unordered_map<const GameObject*, std::string> paths_;
    std::vector<std::string> loading_;
};

}  // namespace engine::io
