/*
 * Finds or creates the world's service and answers requests from a map keyed by path, in which a
 * failed load is stored as well as a good one.
 */
#include "game/shop/ShopCatalogue.h"

#include <memory>

#include "engine/core/Log.h"

ShopCatalogue& ShopCatalogue::Of(engine::World& world) {
    if (auto* catalogue = world.GetService<ShopCatalogue>()) return *catalogue;
    return world.AddService(std::make_unique<ShopCatalogue>());
}

const std::vector<ShopItem>* ShopCatalogue::Get(engine::World& world, const std::string& path) {
    auto [it, added] = files_.try_emplace(path);
    File& file = it->second;
    if (added) {
        std::string error;
        file.ok = LoadShopCatalogue(path, &world, file.items, error);
        if (!file.ok) engine::LogError("shop catalogue: {}", error);
    }
    // The pointer leads into the map: later requests do not move the list, but clearing files_
    // ends it.
    return file.ok ? &file.items : nullptr;
}
