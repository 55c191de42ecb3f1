/*
 * All four requests end in Unavailable, which logs what was asked for and shows the tip if the
 * world has a UIManager. The receiver named in ShowRewardAD only goes into the log and is not
 * called.
 */
#include "game/ads/NullAdService.h"

#include "engine/core/Log.h"
#include "game/ui/UIManager.h"

void NullAdService::ShowRewardAD(const std::string& objectName, const std::string& methodName) {
    Unavailable("rewarded advert " + objectName + "." + methodName);
}

void NullAdService::ShowBox() { Unavailable("box advert"); }

void NullAdService::ShowBlackAd() { Unavailable("black interstitial"); }

void NullAdService::ShowInterstitial() { Unavailable("interstitial"); }

void NullAdService::Unavailable(const std::string& what) {
    engine::Log("adverts are not available: " + what + " not shown");
    if (UIManager* ui = UIManager::Of(world_)) ui->ShowTipText(UnavailableTip, UnavailableTipSeconds);
}
