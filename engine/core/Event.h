// engine/core/Event.h — a list of listeners (game events, UI events such as a button click).
//
// Listeners are called in the order they were added. Adding or removing during a call is safe:
// removed listeners are not called again, added ones are called from the next Invoke on.
// Remove a listener by the id AddListener returned, or by owner (every listener added with that owner).
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

using ListenerId = uint64_t;

template <typename... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;

    ListenerId AddListener(Fn fn, const void* owner = nullptr) {
        ListenerId id = ++nextId_;
        listeners_.push_back({id, owner, std::move(fn)});
        return id;
    }
    void RemoveListener(ListenerId id) { Erase([&](const Entry& e) { return e.id == id; }); }
    void RemoveListenersOf(const void* owner) { Erase([&](const Entry& e) { return owner && e.owner == owner; }); }
    void RemoveAllListeners() { Erase([](const Entry&) { return true; }); }
    size_t listenerCount() const {
        return static_cast<size_t>(std::count_if(listeners_.begin(), listeners_.end(), [](const Entry& e) { return e.id != 0; }));
    }

    void Invoke(Args... args) {
        ++depth_;
        size_t n = listeners_.size();  // listeners added during the call wait for the next Invoke
        for (size_t i = 0; i < n; ++i) {
            if (listeners_[i].id == 0) continue;
            Fn fn = listeners_[i].fn;  // a copy: the listener may remove itself
            fn(args...);
        }
        if (--depth_ == 0 && dirty_) {
            listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [](const Entry& e) { return e.id == 0; }),
                             listeners_.end());
            dirty_ = false;
        }
    }

private:
    struct Entry {
        ListenerId id;
        const void* owner;
        Fn fn;
    };
    template <typename Pred>
    void Erase(Pred pred) {
        if (depth_ > 0) {
            for (auto& e : listeners_)
                if (e.id != 0 && pred(e)) {
                    e.id = 0;
                    dirty_ = true;
                }
            return;
        }
        listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), pred), listeners_.end());
    }
    std::vector<Entry> listeners_;
    ListenerId nextId_ = 0;
    int depth_ = 0;
    bool dirty_ = false;
};

}  // namespace engine
