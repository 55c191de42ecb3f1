// tests/support/RecordingAds.h — an advert service that takes a world's advert requests in place of the
// facade and writes each into a log: "object.method" for a rewarded advert, else the request's name.
#pragma once

#include <string>
#include <vector>

#include "game/ads/AdService.h"

namespace test_support {

class RecordingAds final : public AdService {
public:
    explicit RecordingAds(std::vector<std::string>& log) : log_(log) {}
    void ShowRewardAD(const std::string& objectName, const std::string& methodName) override {
        log_.push_back(objectName + "." + methodName);
    }
    void ShowBox() override { log_.push_back("ShowBox"); }
    void ShowBlackAd() override { log_.push_back("ShowBlackAd"); }
    void ShowInterstitial() override { log_.push_back("ShowInterstitial"); }

private:
    std::vector<std::string>& log_;
};

}  // namespace test_support
