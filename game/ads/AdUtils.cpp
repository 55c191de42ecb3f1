/*
 * Passes static advert requests on to the game's advert component and builds rich-text markup for
 * logs. Each request that goes through Ad() fetches the component anew, so when it is absent the
 * request ends in a warning, not a crash. Rewards by object name are wrapped in a closure and
 * handed to AdEventManager, which keeps the link between the request and the later delivery.
 * Notices go to the Notification instance and are dropped silently when there is none.
 */
#include "game/ads/AdUtils.h"

#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/ads/AdComponent.h"
#include "game/ads/AdEventManager.h"
#include "game/ads/Notification.h"
#include "game/framework/GameEntry.h"

namespace {

Kelvanor::AdComponent* Ad(const char* request) {
    Kelvanor::AdComponent* ad = Kelvanor::GameEntry::Ad();
    if (!ad) engine::LogWarning("{} not sent: there is no advert component", request);
    return ad;
}

// The first active object of that name, by name only (a name may hold '/').
engine::GameObject* FindActiveByName(engine::World& world, const std::string& name) {
    engine::GameObject* found = nullptr;
    // Returning true goes on to the next object and false ends the walk, so with duplicate names
    // the first one visited wins.
    world.VisitObjects(false, [&](engine::GameObject& o) {
        if (o.name() != name) return true;
        found = &o;
        return false;
    });
    return found;
}

}  // namespace

void AdUtils::ShowInterstitialAd() {
    if (auto* ad = Ad("ShowInterstitialAd")) ad->ShowInterstitialAd({});
}
void AdUtils::ShowInterstitialAd2() {
    if (auto* ad = Ad("ShowInterstitialAd2")) ad->ShowInterstitialAd2({});
}
void AdUtils::BaoXiang() {
    if (auto* ad = Ad("BaoXiang")) ad->BaoXiang({});
}

void AdUtils::ShowRewardAD(const std::string& name, const std::string& method, engine::MessageArg args) {
    Kelvanor::AdComponent* ad = Ad("ShowRewardedVideoAd");
    if (!ad) return;
    engine::World* world = &ad->world();
    // The target is looked up when the reward is delivered, not when it is requested: an object
    // renamed, deactivated or destroyed in the meantime gets no message, only the warning is
    // logged.
    AdEvent::AdEventManager::PostReward([world, name, method, args]() {
        engine::GameObject* target = FindActiveByName(*world, name);
        if (!target) {
            engine::LogWarning("reward {} not delivered: no active object named \"{}\"", method, name);
            return;
        }
        target->SendMessage(method, args);
    });
}

void AdUtils::ShowReward(std::function<void()> onSuccess) { AdEvent::AdEventManager::PostReward(std::move(onSuccess)); }

void AdUtils::EmptyReward(const PlatformArgs& args) {
    // An empty list is replaced by one holding a single string, so the component receives at least
    // one argument.
    if (auto* ad = Ad("ShowRewardedVideoAd")) ad->ShowRewardedVideoAd(args.empty() ? PlatformArgs{std::string()} : args);
}

void AdUtils::ShowOpenReward(const PlatformArgs& args) {
    if (auto* ad = Ad("ShowOpenReward")) ad->ShowOpenReward(args);
}

void AdUtils::Notify(const std::string& s, float seconds) {
    if (auto* n = AdEvent::Notification::Instance()) n->Notify(s, seconds);
}

void AdUtils::Notify(const std::string& s, engine::Color bgColor, float seconds) {
    if (auto* n = AdEvent::Notification::Instance()) n->Notify(s, bgColor, seconds);
}

std::string AdUtils::Log(const std::string& t) {
    engine::Log(t);
    return t;
}

std::string AdUtils::SetColor(const std::string& s, engine::Color color) {
    return "<color=#" + ToHexString(color) + ">" + s + "</color>";
}

std::string AdUtils::ToHexString(engine::Color color) {
    std::string out;
    for (float channel : {color.r, color.g, color.b, color.a}) {
        // Truncated toward zero like a cast; out-of-range channels wrap into their low 8 bits.
        double scaled = static_cast<double>(channel) * 255.0;
        // Casting a double outside the int64 range is undefined, so such values become 0; NaN
        // fails both comparisons and also gives 0. Examples: 0.5 gives 127.5, then 127, "7F"; 2.0
        // gives 510 (0x1FE), "FE"; -0.5 gives -127, "81".
        int64_t v = scaled > -9.2e18 && scaled < 9.2e18 ? static_cast<int64_t>(scaled) : 0;
        uint8_t b = static_cast<uint8_t>(v & 0xFF);
        out += Hex[b >> 4];
        out += Hex[b & 0xF];
    }
    return out;
}

std::string AdUtils::SetSize(const std::string& s, int size) {
    return "<size=" + std::to_string(size) + ">" + s + "</size>";
}
