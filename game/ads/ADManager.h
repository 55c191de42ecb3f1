// game/ads/ADManager.h — the facade the game asks for adverts (through its world's AdService, whose
// backend this is). Stateless: the pending reward lives in the event manager.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Message.h"

class ADManager {
public:
    struct Instance {
        static void ShowBlackAd();  // host "ShowInterstitialAd2"
        static void ShowWhiteAd();  // host "ShowInterstitialAd"
        static void ShowBox();      // host "BaoXiang"
        static void Show(int addition);
        // On success `callBackMethodName` is called on the components of the active object named
        // `callBackObjectName`. `onFailure` is never called: a failed or skipped advert reports nothing.
        static void ShowRewardAD(const std::string& callBackObjectName, const std::string& callBackMethodName,
                                 engine::MessageArg param = {}, std::function<void()> onFailure = {});
        static void ShowRewardAD(std::function<void()> onSuccess, std::function<void()> onFailure = {});
    };
};

// The same requests under the publisher's other name.
class AdTotalManager {
public:
    struct Instance {
        static void ShowBlackAd() { ADManager::Instance::ShowBlackAd(); }
        static void ShowWhiteAd() { ADManager::Instance::ShowWhiteAd(); }
        static void ShowBox() { ADManager::Instance::ShowBox(); }
        static void Show(int addition) { ADManager::Instance::Show(addition); }
        static void ShowRewardAd(const std::string& callBackObjectName, const std::string& callBackMethodName,
                                 engine::MessageArg param = {}) {
            ADManager::Instance::ShowRewardAD(callBackObjectName, callBackMethodName, std::move(param));
        }
    };
};
