/*
 * Loads the game's own shop catalogue and then a series of bad ones. A good load fills the list,
 * while a bad record fails the whole load with a message that holds the path and the record's
 * position.
 */
#include "game/shop/ShopItem.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

// Unique card names follow from the load succeeding, since a repeated name is an error. Skin 2
// must be on sale because it is the one worn on a first run.
TEST(ShopCatalogueTest, TheGamesCatalogueLoadsWithUniqueCardsAndSkinTwo) {
    std::vector<ShopItem> items;
    std::string error;
    ASSERT_TRUE(LoadShopCatalogue("assets/data/shop", nullptr, items, error)) << error;
    int skins = 0, pets = 0;
    bool freeSkin = false;
    for (const ShopItem& item : items) {
        skins += item.type == itemType::skins;
        pets += item.type == itemType::pet;
        freeSkin = freeSkin || (item.type == itemType::skins && item.id == 2);
    }
    EXPECT_GE(skins, 4);
    EXPECT_GE(pets, 3);
    EXPECT_TRUE(freeSkin);
}

TEST(ShopCatalogueTest, BadRecordsAreNamedByFileAndRecordAndLoadNothing) {
    struct Case {
        const char* body;
        const char* problem;
    };
    // Records count from 0, so "/1" blames the second one, where the repetition shows up.
    const Case cases[] = {
        {R"([{"card": "A", "type": "speed", "price": -5}])", "/0: the price must be a finite number of 0 or more"},
        {R"([{"card": "A", "type": "speed", "price": 1}, {"card": "A", "type": "hp", "price": 1}])",
         "/1: the card name \"A\" is used twice"},
        {R"([{"card": "A", "type": "skins", "price": 1}])", "/0: a pet or skin needs an id of 0 or more"},
        {R"([{"card": "A", "type": "pet", "id": 1, "price": 1}, {"card": "B", "type": "pet", "id": 1, "price": 1}])",
         "/1: id 1 is sold twice"},
        {R"([{"type": "hp", "price": 1}])", "/0: the card name is missing"},
        {R"([{"card": "A", "type": "hat", "price": 1}])", "/0/type"},
    };
    test_support::TempDir dir("foam-shop");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        std::string path = dir.path + "/shop.json";
        // Opening the stream truncates the previous case's file, and the temporary closes it
        // before the load.
        std::ofstream(path) << c.body;
        // Starts with one item, so a failed load that cleared or extended the list would change
        // the size.
        std::vector<ShopItem> items{ShopItem{}};
        std::string error;
        EXPECT_FALSE(LoadShopCatalogue(path, nullptr, items, error));
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
        EXPECT_EQ(items.size(), 1u);  // left as it was
    }
}

}  // namespace
