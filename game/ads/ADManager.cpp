/*
 * Passes advert requests on to AdUtils and keeps nothing itself; only the reward request that
 * takes a success callback goes to the event manager, which holds the callback until the host
 * reports.
 */
#include "game/ads/ADManager.h"

#include "game/ads/AdEventManager.h"
#include "game/ads/AdUtils.h"

void ADManager::Instance::ShowBlackAd() { AdUtils::ShowBlackAd(); }
void ADManager::Instance::ShowWhiteAd() { AdUtils::ShowWhiteAd(); }
void ADManager::Instance::ShowBox() { AdUtils::ShowBox(); }
// The argument is ignored: Show(0) and Show(5) request the same box.
void ADManager::Instance::Show(int) { AdUtils::ShowBox(); }

void ADManager::Instance::ShowRewardAD(const std::string& callBackObjectName, const std::string& callBackMethodName,
                                       engine::MessageArg param, std::function<void()>) {
    AdUtils::ShowRewardAD(callBackObjectName, callBackMethodName, std::move(param));
}

void ADManager::Instance::ShowRewardAD(std::function<void()> onSuccess, std::function<void()>) {
    AdEvent::AdEventManager::PostReward(std::move(onSuccess));
}
