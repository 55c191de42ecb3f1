// game/events/EventDispatcher.h — the game event bus: one scene-wide publish/subscribe hub.
//
// Pieces of the game that must react to each other without holding references talk through the
// dispatcher, keyed by EventID. A handler is bound to one target object and one of its methods; two
// handlers are equal when they name the same target and the same method, so a listener unregisters
// with a freshly built handler:
//
//     Framework::EventDispatcher::Instance(world()).RegisterListener(EventID::Red, {this, &BotController::SetRed});
//     …
//     if (Framework::EventDispatcher::HasInstance(world()))
//         Framework::EventDispatcher::Instance(world()).RemoveListener(EventID::Red, {this, &BotController::SetRed});
//
// Handlers hold their target weakly: a registration left behind by a destroyed listener is never
// called. Delivery is synchronous, in registration order, over the list as it stood when the post
// began. Main thread only.
//
// There is one dispatcher per world (the game runs one world; tests may hold several at once), so
// the static accessors take the world they look in.
#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/events/EventID.h"

namespace engine {
class World;
}

namespace Framework {

// The untyped event parameter: empty, or a boxed value such as an int.
using EventParam = std::any;

// A method of a target object, called with the event parameter (or without, for methods taking none).
class EventHandler final {
public:
    template <typename T>
    EventHandler(T* target, void (T::*method)(const EventParam&)) : EventHandler(target, method, Tag{}) {}
    template <typename T>
    EventHandler(T* target, void (T::*method)()) : EventHandler(target, method, Tag{}) {}

    // Same target object and same method.
    bool operator==(const EventHandler& other) const;
    // False once the target has been destroyed.
    bool targetAlive() const { return static_cast<bool>(target_); }
    // Calls the method; does nothing when the target no longer exists.
    void operator()(const EventParam& param) const;

private:
    struct Tag {};
    static constexpr size_t kMethodBytes = 2 * sizeof(void*);

    template <typename T, typename M>
    EventHandler(T* target, M method, Tag) : target_(static_cast<engine::Object*>(target)), methodType_(typeid(M)) {
        static_assert(std::is_base_of_v<engine::Object, T>, "event handlers are bound to engine objects");
        static_assert(sizeof(M) <= kMethodBytes);
        identity_ = target_.handle().key();
        std::memcpy(method_, &method, sizeof(M));
        sameMethod_ = [](const unsigned char* a, const unsigned char* b) {
            M x, y;
            std::memcpy(&x, a, sizeof(M));
            std::memcpy(&y, b, sizeof(M));
            return x == y;
        };
        call_ = [](engine::Object* object, const unsigned char* bytes, const EventParam& param) {
            M m;
            std::memcpy(&m, bytes, sizeof(M));
            T* self = static_cast<T*>(object);
            if constexpr (std::is_same_v<M, void (T::*)()>) {
                (void)param;
                (self->*m)();
            } else {
                (self->*m)(param);
            }
        };
    }

    engine::Ref<engine::Object> target_;
    uint64_t identity_ = 0;  // the target's handle, unique to it; 0 for none
    std::type_index methodType_;
    alignas(void*) unsigned char method_[kMethodBytes] = {};
    bool (*sameMethod_)(const unsigned char*, const unsigned char*) = nullptr;
    void (*call_)(engine::Object*, const unsigned char*, const EventParam&) = nullptr;
};

class EventDispatcher final : public engine::Behaviour {
public:
    // The world's dispatcher; creates "Singleton - EventDispatcher" with one when there is none.
    static EventDispatcher& Instance(engine::World& world);
    // True when the world has a live dispatcher. Never creates one.
    static bool HasInstance(engine::World& world);

    // Appends to the list of `eventID` (a handler registered twice is called twice).
    void RegisterListener(EventID eventID, EventHandler callback);
    // Removes the last handler equal to `callback`; the entry stays even when its list empties.
    void RemoveListener(EventID eventID, const EventHandler& callback);
    // Calls every handler of `eventID` in registration order. An entry whose list is empty (handlers
    // of destroyed listeners count as removed) is dropped and nothing is called.
    void PostEvent(EventID eventID, const EventParam& param = {});
    void ClearAllListener();

    // For tests and state dumps.
    bool HasEntry(EventID eventID) const { return _listeners.count(eventID) != 0; }
    size_t ListenerCount(EventID eventID) const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static EventDispatcher* Find(engine::World& world);

    // One live dispatcher per world; entries of destroyed dispatchers read as empty and are pruned.
    static std::vector<engine::Ref<EventDispatcher>> s_instance;
    std::map<EventID, std::vector<EventHandler>> _listeners;
};

}  // namespace Framework
