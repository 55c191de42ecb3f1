// game/ads/NullAdService.h — the advert service of a world without an advert facade (desktop,
// headless runs, tests): every request shows the tip that adverts are not available, and no reward
// is ever paid.
#pragma once

#include <string>

#include "game/ads/AdService.h"

class NullAdService final : public AdService {
public:
    static constexpr const char* UnavailableTip = "广告暂不可用";
    static constexpr float UnavailableTipSeconds = 2.0f;

    explicit NullAdService(engine::World& world) : world_(world) {}

    void ShowRewardAD(const std::string& objectName, const std::string& methodName) override;
    void ShowBox() override;
    void ShowBlackAd() override;
    void ShowInterstitial() override;

private:
    void Unavailable(const std::string& what);

    engine::World& world_;
};
