/*
 * Turns a records file into shop items and checks them as a whole. Failed checks are gathered into
 * one text instead of stopping at the first, so a single load shows what is wrong in all the
 * records.
 */
#include "game/shop/ShopItem.h"

#include <cmath>
#include <set>
#include <utility>

#include "engine/io/RecordFile.h"

void ShopItem::Bind(engine::TypeBuilder<ShopItem>& t) {
    t.Field<&ShopItem::card>("card").Field<&ShopItem::type>("type").Field<&ShopItem::id>("id").Field<&ShopItem::price>(
        "price");
}
FOAM_BIND(ShopItem)

bool LoadShopCatalogue(const std::string& path, engine::World* world, std::vector<ShopItem>& out, std::string& error) {
    std::vector<ShopItem> items;
    if (!engine::io::LoadRecords(path, items, error, world)) return false;
    std::set<std::string> cards;
    std::set<std::pair<itemType, int32_t>> models;
    std::string problems;
    for (size_t i = 0; i < items.size(); ++i) {
        const ShopItem& item = items[i];
        // The index counts from 0: a problem in the second record is reported under "/1: ".
        std::string where = path + ": /" + std::to_string(i) + ": ";
        if (item.card.empty()) problems += where + "the card name is missing\n";
        else if (!cards.insert(item.card).second) problems += where + "the card name \"" + item.card + "\" is used twice\n";
        // A negative or NaN price would sell the item for nothing (or never decide the buttons).
        if (!std::isfinite(item.price) || item.price < 0)
            problems += where + "the price must be a finite number of 0 or more\n";
        // Speed, hp and shield items skip this check, so their id may stay at -1. An id is
        // compared together with its type: pet 3 and skin 3 can both be sold, a second skin 3
        // cannot.
        if (item.type == itemType::pet || item.type == itemType::skins) {
            if (item.id < 0) problems += where + "a pet or skin needs an id of 0 or more\n";
            else if (!models.insert({item.type, item.id}).second)
                problems += where + "id " + std::to_string(item.id) + " is sold twice\n";
        }
    }
    if (!problems.empty()) {
        // Each problem ends in a line break; the last one is cut off.
        problems.pop_back();
        error = std::move(problems);
        return false;
    }
    out = std::move(items);
    return true;
}
