/*
 * Runs a shop card from price lookup to payment and equipping. Awake settles the stats and the
 * price, Start wires the buttons, and CheckIfBuyable redraws the card from the balance, the stats
 * and the saved keys. Pay and GetReward both grant the item and then raise BoughtItem, which sends
 * the listening cards back through CheckIfBuyable. Cards never talk to each other directly: they
 * learn what another card changed from the saved keys, so a key must be written before the event
 * is raised.
 */
#include "game/shop/ItemShop.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Text.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ads/AdService.h"
#include "game/audio/GlobalAudioPlayer.h"
#include "game/economy/GameManager.h"
#include "game/shop/ShopCatalogue.h"
#include "game/state/SavedKeys.h"
#include "game/state/Stats.h"
#include "game/ui/UIManager.h"

using namespace engine;

namespace {

constexpr float kTipSeconds = 2;
constexpr int kFreeSkin = 2;  // owned from the start
const char* const kPricePath = "Locked/EnoughMoneyBtn";

// The manager instance is global while a card belongs to one world, so a manager from another
// world counts as none.
GameManager* ManagerOf(World& world) {
    GameManager* manager = GameManager::instance.get();
    return manager && &manager->world() == &world ? manager : nullptr;
}

}  // namespace

void ItemShop::Awake() {
    // The player's stats replace the reference set in the scene; when no manager, player or Stats
    // is found, the scene's reference stays.
    if (GameManager* manager = ManagerOf(world()); manager && manager->player)
        if (Stats* playerStats = manager->player->GetComponent<Stats>()) stats = playerStats;
    // Start writes the price on the label, so price and forSale_ must be settled by then.
    TakePriceFromCatalogue();
}

// Without a catalogue the scene's price stands and the card sells. Each failure below clears
// forSale_, which makes the label "-", disables both price buttons and has Pay refuse.
void ItemShop::TakePriceFromCatalogue() {
    if (catalogue.empty()) return;
    const std::vector<ShopItem>* items = ShopCatalogue::Of(world()).Get(world(), catalogue);
    if (!items) {  // the catalogue reported its own errors
        forSale_ = false;
        return;
    }
    const std::string& name = gameObject().name();
    for (const ShopItem& item : *items) {
        if (item.card != name) continue;
        // The id counts only for pets and skins: a speed card with id 0 accepts a speed record
        // with id 7, while a pet card with id 0 rejects a pet record with id 7.
        if (item.type != type || ((type == itemType::pet || type == itemType::skins) && item.id != id)) {
            LogError("shop card \"{}\": {} sells another item (type {}, id {}) than the card (type {}, id {})", name,
                     catalogue, static_cast<int>(item.type), item.id, static_cast<int>(type), id);
            forSale_ = false;
            return;
        }
        price = item.price;
        return;
    }
    LogError("shop card \"{}\": {} has no price for it", name, catalogue);
    forSale_ = false;
}

void ItemShop::Start() {
    if (!priceOnBtn)
        if (Transform* label = transform().Find(kPricePath)) priceOnBtn = label->gameObject().GetComponentInChildren<Text>(true);
    if (priceOnBtn) priceOnBtn->text = forSale_ ? text::Double(price) : "-";

    // The listeners hold the card weakly: a button outliving it calls nothing.
    Ref<ItemShop> self(this);
    if (enoughBtn)
        enoughBtn->onClick.AddListener([self] { if (self) self->Pay(); }, this);
    if (notEnoughBtn)
        notEnoughBtn->onClick.AddListener(
            [self] { if (self) AdService::Of(self->world()).ShowRewardAD(self->gameObject().name(), "GetReward"); },
            this);
    if (type == itemType::pet || type == itemType::skins)
        if (GameObject* equip = OwnedChild(0))
            if (Button* button = equip->GetComponent<Button>())
                button->onClick.AddListener(
                    [self] {
                        if (!self) return;
                        if (self->type == itemType::pet) self->EquipPet();
                        else self->EquipClothes();
                    },
                    this);

    // The UI manager may have woken after this card did.
    Subscribe();
    CheckIfBuyable();
}

void ItemShop::OnEnable() {
    Subscribe();
    CheckIfBuyable();
}

void ItemShop::OnDisable() {
    // Clearing listeningTo_ matters as much as removing the listener: if it were kept, Subscribe
    // would take the card as already listening and return early on the next enable.
    if (listeningTo_) listeningTo_->BoughtItem.RemoveListenersOf(this);
    listeningTo_ = nullptr;
}

void ItemShop::Subscribe() {
    UIManager* ui = UIManager::Of(world());
    // Both Start and OnEnable call this, so the check keeps the card from being added twice to the
    // same manager.
    if (!ui || listeningTo_.get() == ui) return;
    // This listener captures a bare pointer, unlike the button listeners; the owner argument is
    // what lets OnDisable remove it.
    ui->BoughtItem.AddListener([this] { CheckIfBuyable(); }, this);
    listeningTo_ = ui;
}

void ItemShop::CheckIfBuyable() {
    // An exact match is enough: price 50 with a balance of 50 shows the pay button, which agrees
    // with the test in Pay.
    bool affordable = price <= GameManager::money;
    if (enoughBtn) enoughBtn->gameObject().SetActive(affordable);
    if (notEnoughBtn) notEnoughBtn->gameObject().SetActive(!affordable);

    bool open = forSale_;
    // A life card without stats cannot be pressed either, as its number of lives is unknown.
    if (type == itemType::hp) open = open && stats && stats->hp < Stats::MaxLivesForOffers;
    if (enoughBtn) enoughBtn->interactable = open;
    if (notEnoughBtn) notEnoughBtn->interactable = open;

    // Boosters and lives have no saved ownership, so they stop here and keep their purchase group
    // as it is.
    switch (type) {
        case itemType::speed:
        case itemType::hp:
        case itemType::shield:
            return;
        case itemType::skins:
            isUsing = SavedKeys::Get(world(), SavedKeys::SkinUsing) == id;
            isUnlocked = id == kFreeSkin || SavedKeys::GetSkinUnlocked(world(), id) == 1;
            break;
        case itemType::pet:
            isUsing = SavedKeys::Get(world(), SavedKeys::PetUsing) == id;
            isUnlocked = SavedKeys::GetPetUnlocked(world(), id) == 1;
            break;
    }
    if (GameObject* purchase = PurchaseGroup()) purchase->SetActive(!isUnlocked);
    SetShown(unlockedPet, isUnlocked);
    SetShown(isUsingToken, isUsing);
    // For an item that is not owned this activates the equip button too, but its parent
    // unlockedPet was hidden above, so it does not show.
    if (GameObject* equip = OwnedChild(0)) equip->SetActive(!isUsing);
    if (GameObject* mark = OwnedChild(1)) mark->SetActive(isUsing);
}

void ItemShop::Pay() {
    // Pay can also be called by name, without the button, so the sale and balance tests are
    // repeated here. All refusals come before UpdateMoney, so a refused purchase costs nothing.
    if (!forSale_ || price > GameManager::money) return;
    GameManager* manager = ManagerOf(world());
    if (!manager || (GoesToStats() && !stats)) return;
    manager->UpdateMoney(-price);
    GlobalAudioPlayer::PlaySFX("Buy");
    switch (type) {
        case itemType::speed: stats->UpdateSpeed(1); break;
        case itemType::hp: stats->UpdateHP(1); break;
        case itemType::shield: stats->UpdateShield(1); break;
        case itemType::pet: UnlockPet(); break;
        case itemType::skins: UnlockSkin(); break;
    }
    // For pets and skins Equip has already raised the event; for boosters and lives this is the
    // only time.
    RaiseBoughtItem();
}

// Grants the item through the same calls as Pay but leaves the balance alone.
void ItemShop::GetReward() {
    if (GoesToStats() && !stats) return;  // no tip for a reward that could not be granted
    GlobalAudioPlayer::PlaySFX("Buy");
    switch (type) {
        case itemType::speed:
            stats->UpdateSpeed(1);
            ShowTip("恭喜你，速度加倍！！");
            break;
        case itemType::hp:
            ShowTip("恭喜你，生命+1！！");
            stats->UpdateHP(1);
            break;
        case itemType::shield:
            ShowTip("恭喜你，获得护盾！！");
            stats->UpdateShield(1);
            break;
        case itemType::pet:
            UnlockPet();
            ShowTip("已获得并选择该宠物！！");
            break;
        case itemType::skins:
            UnlockSkin();
            ShowTip("已获得并选择该皮肤！！");
            break;
    }
    RaiseBoughtItem();
}

void ItemShop::UnlockPet() { Unlock(true); }
void ItemShop::UnlockSkin() { Unlock(false); }
void ItemShop::EquipPet() { Equip(true); }
void ItemShop::EquipClothes() { Equip(false); }

void ItemShop::Unlock(bool pet) {
    isUnlocked = true;
    // Ownership is saved before Equip raises BoughtItem: the refresh that follows reads this key
    // again and would otherwise show the card as locked.
    if (pet) SavedKeys::SetPetUnlocked(world(), id, 1);
    else SavedKeys::SetSkinUnlocked(world(), id, 1);
    if (GameObject* purchase = PurchaseGroup()) purchase->SetActive(false);
    SetShown(unlockedPet, true);
    Equip(pet);
}

void ItemShop::Equip(bool pet) {
    GlobalAudioPlayer::PlaySFX("Button");
    isUsing = true;
    // Written before the event below because the other cards compare this key with their own id.
    // When skin 5 replaces skin 2, the card of skin 2 reads 5, finds it is not its id and offers
    // its equip button again.
    SavedKeys::Set(world(), pet ? SavedKeys::PetUsing : SavedKeys::SkinUsing, id);
    if (UIManager* ui = UIManager::Of(world())) {
        if (pet) ui->EquipPet.Invoke(id);
        else ui->EquipClothes.Invoke(id);
    }
    // The card's own marks are set directly, so they are right even when there is no UI manager to
    // raise the event.
    SetShown(isUsingToken, true);
    if (GameObject* equip = OwnedChild(0)) equip->SetActive(false);
    if (GameObject* mark = OwnedChild(1)) mark->SetActive(true);
    // The other cards of the kind read the key again and drop their in-use marks.
    RaiseBoughtItem();
}

// Boosters and lives are kept by the player's stats: without them there is nothing to hand over.
bool ItemShop::GoesToStats() const {
    return type == itemType::speed || type == itemType::hp || type == itemType::shield;
}

void ItemShop::SetShown(const Ref<GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

// Null when the button is unset or has no parent; callers then skip the group.
GameObject* ItemShop::PurchaseGroup() const {
    if (!enoughBtn) return nullptr;
    Transform* parent = enoughBtn->transform().parent();
    return parent ? &parent->gameObject() : nullptr;
}

GameObject* ItemShop::OwnedChild(int index) const {
    // Guards the index as well as the reference: with a single child, index 1 gives null and the
    // in-use mark is simply skipped.
    if (!unlockedPet || unlockedPet->transform().childCount() <= index) return nullptr;
    return &unlockedPet->transform().GetChild(index).gameObject();
}

// A subscribed card hears its own event too, which redraws its price buttons from the new balance.
void ItemShop::RaiseBoughtItem() {
    if (UIManager* ui = UIManager::Of(world())) ui->BoughtItem.Invoke();
}

void ItemShop::ShowTip(const std::string& tip) {
    if (UIManager* ui = UIManager::Of(world())) ui->ShowTipText(tip, kTipSeconds);
}

// "type" names the component in scene files, so the item type is read and dumped as "itemType".
void ItemShop::Bind(TypeBuilder<ItemShop>& t) {
    // The strings are the names used in scene files, so changing one cuts existing scenes off from
    // the field. The runtime state, listeningTo_ and forSale_, is left out.
    t.Field<&ItemShop::price>("price")
        .Field<&ItemShop::type>("itemType")
        .Field<&ItemShop::priceOnBtn>("priceOnBtn")
        .Field<&ItemShop::enoughBtn>("enoughBtn")
        .Field<&ItemShop::notEnoughBtn>("notEnoughBtn")
        .Field<&ItemShop::id>("id")
        .Field<&ItemShop::unlockedPet>("unlockedPet")
        .Field<&ItemShop::isUsingToken>("isUsingToken")
        .Field<&ItemShop::isUnlocked>("isUnlocked")
        .Field<&ItemShop::isUsing>("isUsing")
        .Field<&ItemShop::stats>("stats")
        .Field<&ItemShop::catalogue>("catalogue");
}
FOAM_BIND(ItemShop)
FOAM_METHODS(ItemShop, GetReward, UnlockPet, UnlockSkin, EquipPet, EquipClothes, CheckIfBuyable, Pay)
