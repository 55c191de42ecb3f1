// game/shop/ShopCatalogue.h — the world's catalogues of shop prices, each read and checked once.
//
// Every card of the shop asks for the same file when it wakes; the file is read on the first request
// and a bad one is reported once (its errors, see ShopItem.h), not once per card. A scene unload
// forgets what was read, so the next scene reads the files again.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/World.h"
#include "game/shop/ShopItem.h"

class ShopCatalogue final : public engine::WorldService {
public:
    static ShopCatalogue& Of(engine::World& world);

    // The records of the catalogue at `path`; nullptr when the file is missing or bad.
    const std::vector<ShopItem>* Get(engine::World& world, const std::string& path);

    void OnSceneUnloaded(engine::World&, engine::Scene&) override { files_.clear(); }

private:
    struct File {
        bool ok = false;
        std::vector<ShopItem> items;
    };
    std::unordered_map<std::string, File> files_;
};
