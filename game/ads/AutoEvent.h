// game/ads/AutoEvent.h — a request waiting for the host's answer: an event id (a fresh GUID unless
// set) and the action run when the host reports success for that id.
#pragma once

#include <functional>
#include <string>

namespace AdEvent {

class AutoEvent {
public:
    AutoEvent();
    explicit AutoEvent(std::function<void()> action);

    // Releases this event from the event manager.
    void Release();
    // Asks the advert component for a rewarded video with the event id as its one argument.
    void PostEvent();

    // Equal when the ids are equal.
    bool operator==(const AutoEvent& other) const { return EventId == other.EventId; }
    size_t Hash() const { return std::hash<std::string>{}(EventId); }

    // A fresh GUID in its 36-character lower-case form ("xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx").
    static std::string NewGuid();

    std::string EventId;
    std::function<void()> Action;
};

}  // namespace AdEvent
