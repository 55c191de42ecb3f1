// engine/core/CoroutineScheduler_local.h — runs the timed routines of one world (engine-internal).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/Object.h"

namespace engine {

class Behaviour;
struct Time;

class CoroutineScheduler final {
public:
    explicit CoroutineScheduler(const Time& time) : time_(time) {}
    ~CoroutineScheduler();

    CoroutineHandle Start(Behaviour& owner, Coroutine routine);
    void Stop(CoroutineHandle handle);
    void StopAll(const Behaviour& owner);
    bool IsRunning(CoroutineHandle handle) const;
    // Resumes every routine whose wait is over; called once per frame after Update.
    void Tick();
    size_t count() const;

    const Time& time() const { return time_; }

private:
    struct Routine {
        uint64_t id = 0;
        const Behaviour* owner = nullptr;
        Coroutine::Handle handle;
        bool running = false;
        bool stopRequested = false;
    };
    void Resume(size_t index);
    bool Ready(const Coroutine::Wait& wait) const;
    void Finish(size_t index);
    void Compact();

    const Time& time_;
    std::vector<Routine> routines_;
    uint64_t nextId_ = 0;
    int depth_ = 0;
    bool dirty_ = false;
};

}  // namespace engine
