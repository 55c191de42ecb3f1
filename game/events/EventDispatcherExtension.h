// game/events/EventDispatcherExtension.h — forwarding of registrations and posts from any component.
//
// Each operation goes through EventDispatcher::Instance of the component's world, so a post or a
// registration made when no dispatcher exists creates one. The component only names the world.
#pragma once

#include "game/events/EventDispatcher.h"

namespace Framework {

class EventDispatcherExtension final {
public:
    EventDispatcherExtension() = delete;

    static void RegisterListener(engine::Component& listener, EventID eventID, EventHandler callback);
    static void PostEvent(engine::Component& listener, EventID eventID, const EventParam& param);
    static void PostEvent(engine::Component& sender, EventID eventID);
};

}  // namespace Framework
