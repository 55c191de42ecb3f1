// game/ads/AdService.h — the advert requests of one world: rewarded videos, the box advert and the
// interstitials.
//
// Every part of the game asks for adverts through AdService::Of(world). Until an advert facade is
// installed for the world, the null service answers (NullAdService): it tells the player that
// adverts are not available and pays no reward. A facade replaces it with Install.
//
//     AdService::Of(world()).ShowRewardAD(gameObject().name(), "Revive");
//
// A reward is delivered by calling `methodName` by name on the components of the object named
// `objectName`, once per advert watched to the end; never when the advert fails or is not available.
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/core/World.h"

class AdService : public engine::WorldService {
public:
    // The world's advert service; the null service when none is installed.
    static AdService& Of(engine::World& world);
    // Makes `service` the world's advert service (replacing the one before).
    static AdService& Install(engine::World& world, std::unique_ptr<AdService> service);

    virtual void ShowRewardAD(const std::string& objectName, const std::string& methodName) = 0;
    virtual void ShowBox() = 0;           // the treasure-box advert
    virtual void ShowBlackAd() = 0;       // the black interstitial
    virtual void ShowInterstitial() = 0;  // the interstitial shown at gates and falls
};
