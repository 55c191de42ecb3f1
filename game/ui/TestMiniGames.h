// game/ui/TestMiniGames.h — a developer panel for jumping to a mini-game; it does nothing, and its
// fields are only held for the scene.
#pragma once

#include <vector>

#include "engine/core/Component.h"

class TestMiniGames final : public engine::Behaviour {
public:
    void ChooseMiniGame(int /*choose*/) {}

    engine::Ref<engine::GameObject> player;
    std::vector<engine::Ref<engine::Transform>> pos;
    std::vector<engine::Ref<engine::GameObject>> npcGroups;
};
