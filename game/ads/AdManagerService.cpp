/*
 * Routes the world's advert requests to the ADManager facade, or to a null service while there is
 * no advert component.
 */
#include "game/ads/AdManagerService.h"

#include "game/ads/ADManager.h"
#include "game/framework/GameEntry.h"

void AdManagerService::ShowRewardAD(const std::string& objectName, const std::string& methodName) {
    // Checked on each call, since the component can be destroyed while this service stays
    // installed.
    if (!Kelvanor::GameEntry::Ad()) return unavailable_.ShowRewardAD(objectName, methodName);
    ADManager::Instance::ShowRewardAD(objectName, methodName);
}

void AdManagerService::ShowBox() {
    if (!Kelvanor::GameEntry::Ad()) return unavailable_.ShowBox();
    ADManager::Instance::ShowBox();
}

void AdManagerService::ShowBlackAd() {
    if (!Kelvanor::GameEntry::Ad()) return unavailable_.ShowBlackAd();
    ADManager::Instance::ShowBlackAd();
}

void AdManagerService::ShowInterstitial() {
    if (!Kelvanor::GameEntry::Ad()) return unavailable_.ShowInterstitial();
    ADManager::Instance::ShowBlackAd();
}
