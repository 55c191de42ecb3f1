#include "game/events/EventDispatcher.h"

#include <algorithm>

#include "engine/core/Reflect.h"
#include "engine/core/World.h"

namespace Framework {

std::vector<engine::Ref<EventDispatcher>> EventDispatcher::s_instance;

bool EventHandler::operator==(const EventHandler& other) const {
    // The anchor stays unique while a handler holds it, so a handler of a destroyed target can only
    // equal its own copies, none of which is ever called again.
    return identity_ == other.identity_ && methodType_ == other.methodType_ &&
           sameMethod_(method_, other.method_);
}

void EventHandler::operator()(const EventParam& param) const {
    if (engine::Object* target = target_.get()) call_(target, method_, param);
}

EventDispatcher* EventDispatcher::Find(engine::World& world) {
    std::erase_if(s_instance, [](const engine::Ref<EventDispatcher>& r) { return !r; });
    for (auto& r : s_instance)
        if (&r->world() == &world) return r.get();
    return nullptr;
}

EventDispatcher& EventDispatcher::Instance(engine::World& world) {
    if (EventDispatcher* found = Find(world)) return *found;
    engine::GameObject& holder = world.CreateGameObject("Singleton - EventDispatcher");
    EventDispatcher& created = holder.AddComponent<EventDispatcher>();
    // Awake has normally registered it already; an inactive scene would delay Awake, so make sure.
    if (Find(world) != &created) s_instance.emplace_back(&created);
    return created;
}

bool EventDispatcher::HasInstance(engine::World& world) { return Find(world) != nullptr; }

void EventDispatcher::Awake() {
    EventDispatcher* current = Find(world());
    if (current && current != this) {
        world().Destroy(&gameObject());
        return;
    }
    if (!current) s_instance.emplace_back(this);
}

void EventDispatcher::OnDestroy() {
    if (Find(world()) != this) return;
    ClearAllListener();
    std::erase_if(s_instance, [this](const engine::Ref<EventDispatcher>& r) { return r.get() == this; });
}

void EventDispatcher::RegisterListener(EventID eventID, EventHandler callback) {
    _listeners[eventID].push_back(std::move(callback));
}

void EventDispatcher::RemoveListener(EventID eventID, const EventHandler& callback) {
    auto it = _listeners.find(eventID);
    if (it == _listeners.end()) return;
    auto& list = it->second;
    for (auto h = list.rbegin(); h != list.rend(); ++h) {
        if (*h == callback) {
            list.erase(std::next(h).base());
            return;
        }
    }
}

void EventDispatcher::PostEvent(EventID eventID, const EventParam& param) {
    auto it = _listeners.find(eventID);
    if (it == _listeners.end()) return;
    auto& list = it->second;
    // A handler left behind by a listener that no longer exists is as good as removed.
    std::erase_if(list, [](const EventHandler& h) { return !h.targetAlive(); });
    if (list.empty()) {
        _listeners.erase(it);
        return;
    }
    // Handlers may register, remove or even destroy this dispatcher while being called: deliver
    // from a copy of the list as it stood now, and touch nothing of `this` afterwards.
    const std::vector<EventHandler> snapshot = list;
    for (const EventHandler& h : snapshot) h(param);
}

void EventDispatcher::ClearAllListener() { _listeners.clear(); }

size_t EventDispatcher::ListenerCount(EventID eventID) const {
    auto it = _listeners.find(eventID);
    return it == _listeners.end() ? 0 : it->second.size();
}

}  // namespace Framework

FOAM_REFLECT(Framework::EventDispatcher)
