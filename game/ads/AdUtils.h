// game/ads/AdUtils.h — the advert requests as the facade makes them, and the advert layer's log
// formatting (rich-text colour and size markup).
#pragma once

#include <array>
#include <functional>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Message.h"
#include "game/platform/IPlatform.h"

class AdUtils {
public:
    static constexpr std::array<const char*, 16> Hex = {"0", "1", "2", "3", "4", "5", "6", "7",
                                                        "8", "9", "A", "B", "C", "D", "E", "F"};

    static void ShowBlackAd() { ShowInterstitialAd2(); }
    static void ShowWhiteAd() { ShowInterstitialAd(); }
    static void ShowBox() { BaoXiang(); }
    static void ShowInterstitialAd();
    static void ShowInterstitialAd2();
    static void BaoXiang();

    // The reward request by name: on success `methodName` is called on the components of the active
    // object named `objectName`, with `param` when given.
    static void ShowRewardAD(const std::string& name, const std::string& method, engine::MessageArg args = {});
    static void ShowRewardAd(const std::string& name, const std::string& method, engine::MessageArg args = {}) {
        ShowRewardAD(name, method, std::move(args));
    }
    static void ShowReward(const std::string& name, const std::string& method, engine::MessageArg args = {}) {
        ShowRewardAD(name, method, std::move(args));
    }
    static void ShowReward(std::function<void()> onSuccess);
    // A rewarded video for which nothing is registered (no reward is ever delivered for it).
    static void BaoXiangReward(const PlatformArgs& args = {}) { EmptyReward(args); }
    static void EmptyReward(const PlatformArgs& args);
    static void ShowOpenReward(const PlatformArgs& args);
    static void Notify(const std::string& s, float seconds = 2.0f);
    static void Notify(const std::string& s, engine::Color bgColor, float seconds = 2.0f);

    static std::string Log(const std::string& t);
    // "<color=#RRGGBBAA>s</color>".
    static std::string SetColor(const std::string& s, engine::Color color);
    // Red, green, blue, alpha, each channel × 255 truncated, low 8 bits as two upper-case hex digits.
    static std::string ToHexString(engine::Color color);
    static std::string SetSize(const std::string& s, int size);
};
