// game/ads/AdEventManager.h — the requests waiting for the host, by event id. Each id is registered
// with the native message receiver, whose success reports carry it back.
//
// Every rewarded video asked for by the game uses one fixed id, so only the latest request is
// pending; its registration stays after delivery until the next request replaces it or the manager
// is disabled. The manager lives on a persistent object "AdEventManager", made on first use in the
// advert component's world.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/Component.h"
#include "game/ads/AutoEvent.h"

namespace AdEvent {

class AdEventManager final : public engine::Behaviour {
public:
    static constexpr const char* RewardEventId = "0218414506729";

    // The live manager, made when there is none; nullptr when there is no advert component (and so
    // no world to make it in).
    static AdEventManager* Instance();

    // Registers `action` under the reward id (replacing a pending one) and asks for the video.
    static void PostReward(std::function<void()> action);
    // A new event with a fresh id, registered.
    static std::shared_ptr<AutoEvent> AcquireEvent(std::function<void()> action);
    static void ReleaseEvent(const AutoEvent& event) { ReleaseEvent(event.EventId); }
    static void ReleaseEvent(const std::string& eventId);

    std::shared_ptr<AutoEvent> InternalEvent(std::shared_ptr<AutoEvent> event);
    void InternalReleaseEvent(const std::string& eventId);

    static std::mutex SyncRoot;
    static engine::Ref<AdEventManager> instance;
    std::map<std::string, std::shared_ptr<AutoEvent>> events;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace AdEvent
