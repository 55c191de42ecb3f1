/*
 * Keeps reward callbacks by event id and runs them when the host's report brings the id back. A
 * request is stored in the map and registered with the native message receiver before the video is
 * asked for; releasing it undoes both. The map and the receiver's registrations are meant to
 * change together, so entries should be added and removed through InternalEvent and
 * InternalReleaseEvent.
 */
#include "game/ads/AdEventManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/ads/AdComponent.h"
#include "game/ads/AdUtils.h"
#include "game/framework/GameEntry.h"

namespace AdEvent {

std::mutex AdEventManager::SyncRoot;
engine::Ref<AdEventManager> AdEventManager::instance;

namespace {
constexpr engine::Color Green{0, 1, 0, 1};
constexpr engine::Color Red{1, 0, 0, 1};
constexpr engine::Color Cyan{0, 1, 1, 1};
constexpr engine::Color Magenta{1, 0, 1, 1};

std::string Outcome(bool ok) { return AdUtils::SetColor(ok ? "success" : "failure", ok ? Green : Red); }
}  // namespace

AdEventManager* AdEventManager::Instance() {
    if (instance) return instance.get();
    std::lock_guard lock(SyncRoot);
    Kelvanor::AdComponent* ad = Kelvanor::GameEntry::Ad();
    if (!ad) return nullptr;
    engine::World& world = ad->world();
    engine::GameObject& holder = world.CreateGameObject("AdEventManager");
    // The manager has to outlive scene changes, since a reward may be reported after the scene
    // that asked for it is gone.
    world.DontDestroyOnLoad(holder);
    instance = &holder.AddComponent<AdEventManager>();
    return instance.get();
}

void AdEventManager::Awake() { transform().SetAsFirstSibling(); }

void AdEventManager::OnEnable() { events.clear(); }

void AdEventManager::OnDisable() {
    while (!events.empty()) InternalReleaseEvent(events.begin()->first);
}

void AdEventManager::PostReward(std::function<void()> action) {
    if (!action) return;
    AdEventManager* manager = Instance();
    if (!manager) {
        engine::LogWarning("rewarded video not requested: there is no advert component");
        return;
    }
    auto event = std::make_shared<AutoEvent>(std::move(action));
    // Replaces the event's own id with the shared one. A second request therefore finds the first
    // under the same key and releases it, and a report then runs only the second action.
    event->EventId = RewardEventId;
    // Registering comes first, so a report that arrives while PostEvent is still running finds its
    // handler.
    manager->InternalEvent(event)->PostEvent();
}

std::shared_ptr<AutoEvent> AdEventManager::AcquireEvent(std::function<void()> action) {
    auto event = std::make_shared<AutoEvent>(std::move(action));
    // Without an advert component the event is still returned, but it is not registered.
    if (AdEventManager* manager = Instance()) manager->InternalEvent(event);
    return event;
}

void AdEventManager::ReleaseEvent(const std::string& eventId) {
    // Uses the existing instance directly, because calling Instance() would create a manager
    // merely to release nothing.
    if (instance) instance->InternalReleaseEvent(eventId);
}

std::shared_ptr<AutoEvent> AdEventManager::InternalEvent(std::shared_ptr<AutoEvent> event) {
    const std::string id = event->EventId;
    // The old registration is removed before the new one is added, as both use the same id with
    // the receiver.
    if (events.count(id)) InternalReleaseEvent(id);
    events[id] = event;
    bool accepted = false;
    Kelvanor::AdComponent* ad = Kelvanor::GameEntry::Ad();
    if (Kelvanor::NativeMsgReceiver* receiver = ad ? ad->GetNativeMsgReceiver() : nullptr) {
        // The handler holds the event itself, so a later replacement cannot pull it away mid-run.
        accepted = receiver->AddEvent(id, [event](const std::string& text) {
            if (text == event->EventId && event->Action) {
                // Runs a local copy, so the callable stays alive to the end of its call even if it
                // posts another reward and thereby releases this event.
                std::function<void()> action = event->Action;
                action();
            }
        });
    }
    engine::Log(AdUtils::SetColor("event:" + id + " register " + Outcome(accepted), Cyan));
    return event;
}

void AdEventManager::InternalReleaseEvent(const std::string& eventId) {
    auto it = events.find(eventId);
    if (it == events.end()) return;
    const std::string id = eventId;  // the key dies with the entry
    events.erase(it);
    // The entry is already gone from the map at this point; a missing component or receiver only
    // makes the log say "failure".
    bool removed = false;
    Kelvanor::AdComponent* ad = Kelvanor::GameEntry::Ad();
    if (Kelvanor::NativeMsgReceiver* receiver = ad ? ad->GetNativeMsgReceiver() : nullptr)
        removed = receiver->RemoveEvent(id);
    engine::Log(AdUtils::SetColor("event:" + id + " unregister " + Outcome(removed), Magenta));
}

}  // namespace AdEvent

FOAM_REFLECT(AdEvent::AdEventManager)
