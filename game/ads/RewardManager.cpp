/*
 * Turns a rewarded video into a callback. ShowRewardAD makes sure the receiving object exists,
 * parks the action and requests the video under that object's name; GetReward then runs what is
 * parked.
 */
#include "game/ads/RewardManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "game/ads/ADManager.h"
#include "game/ads/AdComponent.h"
#include "game/framework/GameEntry.h"

std::function<void()> RewardManager::currentAction;

void RewardManager::ShowRewardAD(std::function<void()> action, std::function<void()>) {
    Kelvanor::AdComponent* ad = Kelvanor::GameEntry::Ad();
    if (!ad) {
        engine::LogWarning("rewarded video not requested: there is no advert component");
        return;
    }
    engine::World& world = ad->world();
    engine::GameObject* holder = world.Find(GUID);
    if (!holder) {
        holder = &world.CreateGameObject(GUID);
        holder->AddComponent<RewardManager>();
        world.DontDestroyOnLoad(*holder);
    }
    // Stored before the request goes out, so a report that comes back at once finds it. An action
    // still waiting is replaced.
    currentAction = std::move(action);
    ADManager::Instance::ShowRewardAD(GUID, "GetReward");
}

void RewardManager::GetRewardGlobal() {
    // Taken before it runs: a second report for the same request finds nothing.
    std::function<void()> action = std::move(currentAction);
    // A moved-from std::function has no guaranteed state, so it is emptied by hand. Doing it
    // before the call also lets the action request another video without losing the new action.
    currentAction = nullptr;
    if (action) action();
}

FOAM_REFLECT(RewardManager)
FOAM_METHODS(RewardManager, GetReward)
