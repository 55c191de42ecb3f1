/*
 * Drives shop cards through their buttons, advert rewards and the catalogue, then checks the
 * balance, saved keys, tip line and visible parts. MakeCard builds and wakes a card, and its state
 * is read after a frame has run. GameManager::money is static and assigned directly by the tests,
 * so cards that already exist only follow a new balance once UIManager::BoughtItem is raised or
 * CheckIfBuyable is called.
 */
#include "game/shop/ItemShop.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Message.h"
#include "game/player/SkinController.h"
#include "game/state/SavedKeys.h"
#include "tests/game/shop/ShopTestWorld.h"
#include "tests/support/TempDir.h"

namespace {

using ItemShopTest = ShopFixture;

// The price is inclusive: against 150, a balance of 149 shows the advert button, while 150 and 151
// show the pay button.
TEST_F(ItemShopTest, ExactlyOnePriceButtonShowsAndAnExactBalanceBuysDownToZero) {
    struct Case {
        double balance;
        bool payShown;
    };
    for (Case c : {Case{149, false}, Case{150, true}, Case{151, true}}) {
        SCOPED_TRACE(c.balance);
        GameManager::money = c.balance;
        // The balance goes into the name, as in "ShopSpeed149", because the cards of earlier
        // rounds stay in the world.
        Card card = MakeCard("ShopSpeed" + std::to_string(static_cast<int>(c.balance)), itemType::speed, 150);
        t.Step();
        EXPECT_EQ(card.price->text, "150");  // found through "Locked/EnoughMoneyBtn"
        EXPECT_EQ(card.enough->gameObject().activeSelf(), c.payShown);
        EXPECT_EQ(card.notEnough->gameObject().activeSelf(), !c.payShown);
    }

    GameManager::money = 150;
    ui->BoughtItem.Invoke();
    int before = stats->countSpeedBooster;
    Card card = MakeCard("ShopSpeed", itemType::speed, 150);
    t.Step();
    card.enough->Press();
    EXPECT_EQ(GameManager::money, 0);
    EXPECT_EQ(SavedKeys::Get(t.world(), SavedKeys::Money), 0);
    EXPECT_EQ(stats->countSpeedBooster, before + 1);
    EXPECT_EQ(ui->tipText->text, "");  // no tip for a paid purchase
    // The refresh after the purchase switched every card to its advert button.
    EXPECT_FALSE(card.enough->gameObject().activeSelf());
    EXPECT_TRUE(card.notEnough->gameObject().activeSelf());

    // The press only files a request made of the card's name and the message to send back. The
    // grant waits for that message, which the test sends itself, so the count reaches before + 2:
    // one paid, one rewarded.
    card.notEnough->Press();
    ASSERT_EQ(adverts, std::vector<std::string>{"ShopSpeed.GetReward"});
    card.shop->gameObject().SendMessage("GetReward");
    EXPECT_EQ(stats->countSpeedBooster, before + 2);
    EXPECT_EQ(ui->tipText->text, "恭喜你，速度加倍！！");

    // With no player's stats to hand a booster to, neither money nor a reward claims success.
    ui->HideTipText();
    card.shop->stats = nullptr;
    // 500 covers the price of 150, so the balance cannot be what stops Pay here.
    GameManager::money = 500;
    card.shop->Pay();
    card.shop->gameObject().SendMessage("GetReward");
    EXPECT_EQ(GameManager::money, 500);
    EXPECT_EQ(ui->tipText->text, "");
}

// Lives, not money, close this card: with 1000 against a price of 100 the pay button stays
// visible, but from 10 lives on neither button is interactable.
TEST_F(ItemShopTest, TheLifeCardCannotBePressedFromTenLives) {
    GameManager::money = 1000;
    Card card = MakeCard("ShopLife", itemType::hp, 100);
    t.Step();
    for (int lives : {9, 10, 12}) {
        SCOPED_TRACE(lives);
        stats->hp = lives;
        card.shop->CheckIfBuyable();
        EXPECT_TRUE(card.enough->gameObject().activeSelf());
        EXPECT_FALSE(card.notEnough->gameObject().activeSelf());
        EXPECT_EQ(card.enough->interactable, lives < 10);
        EXPECT_EQ(card.notEnough->interactable, lives < 10);
    }
    card.enough->Press();  // refused: not interactable
    EXPECT_EQ(GameManager::money, 1000);
    EXPECT_EQ(stats->hp, 12);

    // One purchase from 9 lives reaches the limit: 9 + 1 = 10 lives, 1000 - 100 = 900 left, and
    // the card closes without another explicit check.
    stats->hp = 9;
    card.shop->CheckIfBuyable();
    card.enough->Press();
    EXPECT_EQ(stats->hp, 10);
    EXPECT_EQ(GameManager::money, 900);
    EXPECT_FALSE(card.enough->interactable);
}

TEST_F(ItemShopTest, SkinTwoIsOwnedAndWornOnAFirstRunAndABoughtSkinStaysAfterARestart) {
    // Runs once per world. Cards are pushed in id order, so cards[2] sells skin 2. The character
    // stays inactive until ao and quan are set, so that SkinController wakes with its parts in
    // place.
    auto makeShop = [this](std::vector<Card>& cards, SkinController*& skins) {
        for (int id = 0; id < 4; ++id) cards.push_back(MakeCard("ShopSkin" + std::to_string(id), itemType::skins, 300, id));
        engine::GameObject& character = t.world().CreateGameObject("Character");
        character.SetActive(false);
        skins = &character.AddComponent<SkinController>();
        skins->ao = &Holder("Ao", 4, &character.transform()).transform();
        skins->quan = &Holder("Quan", 4, &character.transform()).transform();
        character.SetActive(true);
        t.Step();
    };
    std::vector<Card> cards;
    SkinController* skins = nullptr;
    makeShop(cards, skins);

    EXPECT_TRUE(cards[2].shop->isUnlocked);
    EXPECT_TRUE(cards[2].shop->isUsing);
    EXPECT_FALSE(cards[2].locked->activeSelf());
    EXPECT_TRUE(cards[2].unlocked->activeSelf());
    EXPECT_TRUE(cards[2].using_->activeSelf());
    EXPECT_FALSE(cards[2].equip->gameObject().activeSelf());
    EXPECT_TRUE(cards[2].token->activeSelf());
    EXPECT_TRUE(cards[0].locked->activeSelf());
    EXPECT_FALSE(cards[0].unlocked->activeSelf());
    EXPECT_FALSE(cards[0].token->activeSelf());
    EXPECT_EQ(ShownChild(*skins->ao), 2);
    EXPECT_EQ(ShownChild(*skins->quan), 2);

    // The balance now equals the price, and the event makes the cards offer their pay buttons
    // before one is pressed.
    GameManager::money = 300;
    ui->BoughtItem.Invoke();
    cards[3].enough->Press();
    EXPECT_EQ(GameManager::money, 0);
    EXPECT_EQ(SavedKeys::GetSkinUnlocked(t.world(), 3), 1);
    EXPECT_EQ(SavedKeys::Get(t.world(), SavedKeys::SkinUsing), 3);
    EXPECT_TRUE(cards[3].unlocked->activeSelf());
    EXPECT_TRUE(cards[3].using_->activeSelf());
    EXPECT_FALSE(cards[3].locked->activeSelf());
    // The free skin's card now offers to put it back on.
    EXPECT_TRUE(cards[2].equip->gameObject().activeSelf());
    EXPECT_FALSE(cards[2].using_->activeSelf());
    EXPECT_FALSE(cards[2].token->activeSelf());
    EXPECT_EQ(ShownChild(*skins->ao), 3);
    EXPECT_EQ(ShownChild(*skins->quan), 3);

    // Restarting destroys the world that the old pointers refer to. The vector must be emptied
    // because makeShop appends: without that, cards[3] would still be the card of the first run.
    Restart();
    cards.clear();
    makeShop(cards, skins);
    EXPECT_TRUE(cards[3].shop->isUnlocked);
    EXPECT_TRUE(cards[3].shop->isUsing);
    EXPECT_TRUE(cards[2].shop->isUnlocked);
    EXPECT_FALSE(cards[2].shop->isUsing);
    EXPECT_EQ(ShownChild(*skins->ao), 3);

    cards[2].equip->Press();
    EXPECT_EQ(SavedKeys::Get(t.world(), SavedKeys::SkinUsing), 2);
    EXPECT_EQ(ShownChild(*skins->quan), 2);
    EXPECT_TRUE(cards[3].equip->gameObject().activeSelf());
    // A skin id with no model hides every part.
    skins->ChangeSkin(7);
    EXPECT_EQ(ShownChild(*skins->ao), -1);
}

// The keys are written before the cards exist, so pet 1 starts owned but not worn and pet 0 worn.
// The reward moves the saved choice from 0 to 1 and takes the token from pet 0.
TEST_F(ItemShopTest, AnAdvertRewardForAnOwnedPetSavesItAgainAndEquipsIt) {
    SavedKeys::SetPetUnlocked(t.world(), 1, 1);
    SavedKeys::Set(t.world(), SavedKeys::PetUsing, 0);
    GameManager::money = 0;
    Card pet0 = MakeCard("ShopPet0", itemType::pet, 500, 0);
    Card pet1 = MakeCard("ShopPet1", itemType::pet, 500, 1);
    std::vector<int> equipped;
    ui->EquipPet.AddListener([&equipped](int id) { equipped.push_back(id); });
    t.Step();
    EXPECT_TRUE(pet1.shop->isUnlocked);
    EXPECT_FALSE(pet1.shop->isUsing);
    EXPECT_TRUE(pet0.shop->isUsing);

    pet1.shop->gameObject().SendMessage("GetReward");
    EXPECT_EQ(SavedKeys::GetPetUnlocked(t.world(), 1), 1);
    EXPECT_EQ(SavedKeys::Get(t.world(), SavedKeys::PetUsing), 1);
    EXPECT_EQ(equipped, std::vector<int>{1});
    EXPECT_EQ(ui->tipText->text, "已获得并选择该宠物！！");
    EXPECT_TRUE(pet1.using_->activeSelf());
    EXPECT_FALSE(pet0.shop->isUsing);
    EXPECT_FALSE(pet0.token->activeSelf());
}

TEST_F(ItemShopTest, PricesComeFromTheCatalogueAndACardItCannotPriceSellsNothing) {
    GameManager::money = 100000;
    std::vector<ShopItem> items;
    std::string error;
    ASSERT_TRUE(LoadShopCatalogue("assets/data/shop", &t.world(), items, error)) << error;
    ASSERT_FALSE(items.empty());
    const ShopItem& first = items.front();

    // The price passed in is 0, so a match with the record's price shows that it came from the
    // catalogue.
    Card priced = MakeCard(first.card, first.type, 0, first.id, "assets/data/shop");
    engine::CaptureLogSink log;
    engine::ScopedLogSink scope(log);
    Card unknown = MakeCard("NotInTheCatalogue", itemType::speed, 0, 0, "assets/data/shop");
    // Needs a first record other than pet 0, or this card would match it.
    Card otherType = MakeCard(first.card, itemType::pet, 0, 0, "assets/data/shop");
    t.Step();
    EXPECT_EQ(priced.shop->price, first.price);
    EXPECT_TRUE(priced.enough->interactable);
    for (Card* c : {&unknown, &otherType}) {
        EXPECT_FALSE(c->enough->interactable);
        EXPECT_FALSE(c->notEnough->interactable);
        EXPECT_EQ(c->price->text, "-");
    }
    // The errors come in the order the cards were made. They are read by index, so another message
    // logged earlier would shift them.
    ASSERT_EQ(log.Count(engine::LogLevel::Error), 2u);
    EXPECT_NE(log.entries()[0].text.find("NotInTheCatalogue"), std::string::npos);
    EXPECT_NE(log.entries()[1].text.find("sells another item"), std::string::npos);
    double before = GameManager::money;
    // Called directly, past the disabled button: Pay has to refuse by itself.
    unknown.shop->Pay();
    EXPECT_EQ(GameManager::money, before);
}

TEST_F(ItemShopTest, ABrokenCatalogueIsReportedOnceAndItsCardsSellNothing) {
    test_support::TempDir dir("foam-shop");
    std::string path = dir.path + "/shop.json";
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // card reads it.
    std::ofstream(path) << R"([{"card": "ShopSpeed", "type": "speed", "price": -1}])";
    GameManager::money = 1000;
    engine::CaptureLogSink log;
    engine::ScopedLogSink scope(log);
    Card a = MakeCard("ShopSpeed", itemType::speed, 0, 0, path);
    // A second card on the same path adds no error of its own, although the file does not hold its
    // name.
    Card b = MakeCard("ShopLife", itemType::hp, 0, 0, path);
    t.Step();
    ASSERT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_NE(log.entries()[0].text.find(path), std::string::npos);
    for (Card* c : {&a, &b}) {
        c->enough->Press();
        EXPECT_FALSE(c->enough->interactable);
    }
    EXPECT_EQ(GameManager::money, 1000);
}

}  // namespace
