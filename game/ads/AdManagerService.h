// game/ads/AdManagerService.h — the advert facade (ADManager) as its world's advert service:
// installed by the advert component when it is created. While the world has no advert component
// (it was destroyed), requests answer as the null service does.
#pragma once

#include "engine/core/World.h"
#include "game/ads/NullAdService.h"

class AdManagerService final : public AdService {
public:
    explicit AdManagerService(engine::World& world) : unavailable_(world) {}

    void ShowRewardAD(const std::string& objectName, const std::string& methodName) override;
    void ShowBox() override;
    void ShowBlackAd() override;
    void ShowInterstitial() override;  // the black interstitial

private:
    NullAdService unavailable_;
};
