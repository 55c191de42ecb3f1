/*
 * Thin static forwarders that take the world from the component they are given and let
 * EventDispatcher::Instance find or create its dispatcher; a post returns only after the handlers
 * have run, since delivery is synchronous.
 */
#include "game/events/EventDispatcherExtension.h"

#include "engine/core/World.h"

namespace Framework {

void EventDispatcherExtension::RegisterListener(engine::Component& listener, EventID eventID, EventHandler callback) {
    EventDispatcher::Instance(listener.world()).RegisterListener(eventID, std::move(callback));
}

void EventDispatcherExtension::PostEvent(engine::Component& listener, EventID eventID, const EventParam& param) {
    EventDispatcher::Instance(listener.world()).PostEvent(eventID, param);
}

void EventDispatcherExtension::PostEvent(engine::Component& sender, EventID eventID) {
    EventDispatcher::Instance(sender.world()).PostEvent(eventID, EventParam{});
}

}  // namespace Framework
