// The scene parts around the shop: the UI manager with its tip line, the game manager with the
// player's stats, a sound table with no entries and an advert service that records its requests.
// Cards and holders are built inactive and woken once their fields are set, as a scene load does.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ads/AdService.h"
#include "game/audio/AudioPlayer.h"
#include "game/economy/GameManager.h"
#include "game/shop/ItemShop.h"
#include "game/state/Stats.h"
#include "game/ui/UIManager.h"
#include "tests/game/state/StateTestWorld.h"
#include "tests/support/RecordingAds.h"

// One card as the shop panel lays it out: Locked/{EnoughMoneyBtn/Price, NotEnoughMoneyBtn},
// Unlocked/{Equip, Using}, UsingToken.
struct Card {
    ItemShop* shop = nullptr;
    engine::GameObject* locked = nullptr;
    engine::Button* enough = nullptr;
    engine::Button* notEnough = nullptr;
    engine::Text* price = nullptr;
    engine::GameObject* unlocked = nullptr;
    engine::Button* equip = nullptr;
    engine::GameObject* using_ = nullptr;
    engine::GameObject* token = nullptr;
};

class ShopFixture : public ::testing::Test {
protected:
    void SetUp() override { Open(); }

    // The next run of the game over the same saves.
    void Restart() {
        t.Restart();
        Open();
    }

    Card MakeCard(const std::string& name, itemType type, double price, int id = 0, const std::string& catalogue = "") {
        engine::World& w = t.world();
        Card c;
        engine::GameObject& root = w.CreateGameObject(name);
        root.SetActive(false);
        auto child = [&w](const std::string& n, engine::GameObject& parent) -> engine::GameObject& {
            return w.CreateGameObject(n, &parent.transform());
        };
        c.locked = &child("Locked", root);
        c.enough = &child("EnoughMoneyBtn", *c.locked).AddComponent<engine::Button>();
        c.price = &child("Price", c.enough->gameObject()).AddComponent<engine::Text>();
        c.notEnough = &child("NotEnoughMoneyBtn", *c.locked).AddComponent<engine::Button>();
        c.unlocked = &child("Unlocked", root);
        c.equip = &child("Equip", *c.unlocked).AddComponent<engine::Button>();
        c.using_ = &child("Using", *c.unlocked);
        c.token = &child("UsingToken", root);
        c.shop = &root.AddComponent<ItemShop>();
        c.shop->type = type;
        c.shop->price = price;
        c.shop->id = id;
        c.shop->enoughBtn = c.enough;
        c.shop->notEnoughBtn = c.notEnough;
        c.shop->unlockedPet = c.unlocked;
        c.shop->isUsingToken = c.token;
        c.shop->catalogue = catalogue;
        root.SetActive(true);
        return c;
    }

    // A holder with `count` children named "0", "1", ...
    engine::GameObject& Holder(const std::string& name, int count, engine::Transform* parent = nullptr) {
        engine::GameObject& holder = t.world().CreateGameObject(name, parent);
        for (int i = 0; i < count; ++i) t.world().CreateGameObject(std::to_string(i), &holder.transform());
        return holder;
    }
    // The index of the only active child, -1 for none, -2 for more than one.
    static int ShownChild(const engine::Transform& holder) {
        int shown = -1;
        for (int i = 0; i < holder.childCount(); ++i)
            if (holder.GetChild(i).gameObject().activeSelf()) shown = shown == -1 ? i : -2;
        return shown;
    }

    StateTestWorld t;
    UIManager* ui = nullptr;
    GameManager* manager = nullptr;
    Stats* stats = nullptr;
    std::vector<std::string> adverts;

private:
    void Open() {
        engine::World& w = t.world();
        engine::AudioSystem::Install(w, engine::CreateNullAudioDevice());
        AdService::Install(w, std::make_unique<test_support::RecordingAds>(adverts));
        engine::GameObject& uiObject = w.CreateGameObject("UIManager");
        uiObject.SetActive(false);
        ui = &uiObject.AddComponent<UIManager>();
        ui->tipText = &w.CreateGameObject("Tip").AddComponent<engine::Text>();
        uiObject.SetActive(true);
        w.CreateGameObject("Audio").AddComponent<AudioPlayer>();
        engine::GameObject& player = w.CreateGameObject("Player");
        player.SetActive(false);
        stats = &player.AddComponent<Stats>();
        stats->player = true;
        engine::GameObject& managerObject = w.CreateGameObject("GameManager");
        managerObject.SetActive(false);
        manager = &managerObject.AddComponent<GameManager>();
        manager->player = &player;
        managerObject.SetActive(true);
        player.SetActive(true);
        t.Step();
    }
};
