// game/shop/ItemShop.h — one card of the shop: a speed booster, a life, a shield booster, a pet or a skin.
//
// A card shows exactly one of its two price buttons: `enoughBtn` (pay with money) while the balance
// covers the price, `notEnoughBtn` (watch a rewarded advert, get it free) otherwise. The life card's
// buttons stay shown but cannot be pressed from Stats::MaxLivesForOffers lives on. Pets and skins, once
// owned, turn into equip cards; ownership and the equipped id are saved ("petUnlocked<id>",
// "skinUnlocked<id>", "petUsing", "skinUsing"; skin 2 is owned without a key). Every purchase, reward
// and equip raises UIManager::BoughtItem, on which every enabled card refreshes itself.
//
// Card layout: `enoughBtn`'s parent is the purchase group, shown while the item is not owned; child 0
// of `unlockedPet` is the equip button, child 1 the in-use mark. When `priceOnBtn` is not set, the
// first text under "Locked/EnoughMoneyBtn" is the price label. The card's object name must be unique
// in the scene: the advert reward "GetReward" is delivered by name.
//
// With `catalogue` set, the price comes from that data file (see ShopItem.h), from the record whose
// card name is the object's name; a card the catalogue cannot price is shown but sells nothing.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflect.h"
#include "game/shop/ShopItem.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine
class Stats;
class UIManager;

class ItemShop final : public engine::Behaviour {
public:
    // The advert's reward: the item for free, with a tip.
    void GetReward();
    void UnlockPet();
    void UnlockSkin();
    void EquipPet();
    void EquipClothes();
    // Shows the price button the balance allows and, for pets and skins, the owned and in-use state.
    void CheckIfBuyable();
    // The pay button's action: buys the item with money when the balance covers the price.
    void Pay();

    double price = 0;
    itemType type = itemType::speed;
    engine::Ref<engine::Text> priceOnBtn;
    engine::Ref<engine::Button> enoughBtn;
    engine::Ref<engine::Button> notEnoughBtn;
    int32_t id = 0;  // pet or skin: index of the model under the pet holder and the skin holders
    engine::Ref<engine::GameObject> unlockedPet;
    engine::Ref<engine::GameObject> isUsingToken;
    bool isUnlocked = false;
    bool isUsing = false;
    engine::Ref<Stats> stats;
    std::string catalogue;  // data file of prices; empty: `price` as set in the scene

    static void Bind(engine::TypeBuilder<ItemShop>& type);

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void TakePriceFromCatalogue();
    void Subscribe();
    void Unlock(bool pet);
    void Equip(bool pet);
    bool GoesToStats() const;
    void SetShown(const engine::Ref<engine::GameObject>& object, bool shown);
    engine::GameObject* PurchaseGroup() const;
    engine::GameObject* OwnedChild(int index) const;  // 0 the equip button, 1 the in-use mark
    void RaiseBoughtItem();
    void ShowTip(const std::string& text);

    engine::Ref<UIManager> listeningTo_;  // the UI manager whose BoughtItem this card listens to
    bool forSale_ = true;                 // false when the catalogue has no valid price for the card
};
