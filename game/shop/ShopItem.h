// game/shop/ShopItem.h — what a shop card sells, and the catalogue of the shop's prices.
//
// The catalogue is a data file of records, one per card, in the order of the cards:
//     [ {"card": "ShopSkin3", "type": "skins", "id": 3, "price": 800}, ... ]
// `card` is the card's scene-object name (unique: rewards are delivered by name). Prices are in money,
// finite and not negative; pets and skins carry the id of their model (0 or more), unique per type.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Reflect.h"

namespace engine {
class World;
}

enum class itemType : int32_t { speed = 0, hp = 1, shield = 2, pet = 3, skins = 4 };
namespace engine {
FOAM_ENUM_VALUES(::itemType, speed, hp, shield, pet, skins)
}  // namespace engine

struct ShopItem {
    std::string card;
    itemType type = itemType::speed;
    int32_t id = -1;
    double price = 0;

    static void Bind(engine::TypeBuilder<ShopItem>& type);
};

// Reads and checks the catalogue at `path` (found as RecordFile's LoadRecords finds data files).
// On any error `out` is left as it was and `error` names the file, the record and the problem.
bool LoadShopCatalogue(const std::string& path, engine::World* world, std::vector<ShopItem>& out, std::string& error);
