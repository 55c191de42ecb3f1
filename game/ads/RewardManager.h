// game/ads/RewardManager.h — rewards as actions instead of object and method names. The action waits
// in `currentAction` (one at a time) and is run once by the first success report; the report reaches
// it through a persistent object named by GUID.
#pragma once

#include <functional>

#include "engine/core/Component.h"

class RewardManager final : public engine::Behaviour {
public:
    static constexpr const char* GUID = "3f1c9a7e20b84d6a5c0e9b7d1a2f4e86";

    // `failure` is never called.
    static void ShowRewardAD(std::function<void()> action, std::function<void()> failure = {});
    void GetReward() { GetRewardGlobal(); }
    static void GetRewardGlobal();

    static std::function<void()> currentAction;
};
