// engine/core/Coroutine.h — timed routines as C++20 coroutines, owned by a behaviour.
//
//     engine::Coroutine Stats::DeathRoutine() {
//         co_await engine::WaitForSeconds{2};
//         ToCheckPoint();
//     }
//     auto handle = StartCoroutine(DeathRoutine());   // runs at once up to its first co_await
//
// Routines resume on the main thread after the frame's Update, in the order they were started.
// StopCoroutine(handle) stops one at once (its locals are destroyed); every routine of a behaviour
// stops when its object is deactivated or the behaviour is destroyed. A routine that stops its own
// behaviour finishes its current step and is then destroyed.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>
#include <variant>

namespace engine {

struct WaitForSeconds {
    float seconds = 0;  // scaled time
};
struct WaitForSecondsRealtime {
    float seconds = 0;  // unscaled time
};
struct NextFrame {};
struct WaitUntil {
    std::function<bool()> predicate;  // checked once per frame after Update
};
struct WaitWhile {
    std::function<bool()> predicate;
};

// A handle to a started routine; empty (id 0) when nothing was started.
struct CoroutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const CoroutineHandle&) const = default;
};

class Coroutine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct Wait {
        enum class Kind : uint8_t { None, Seconds, Realtime, Frame, Until, While };
        Kind kind = Kind::None;
        float until = 0;             // resume time for Seconds / Realtime
        int64_t afterFrame = 0;      // never resume in the frame that suspended
        std::function<bool()> predicate;
    };

    struct promise_type {
        Wait wait;
        class CoroutineScheduler* scheduler = nullptr;

        Coroutine get_return_object() { return Coroutine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        std::suspend_always await_transform(WaitForSeconds w);
        std::suspend_always await_transform(WaitForSecondsRealtime w);
        std::suspend_always await_transform(NextFrame);
        std::suspend_always await_transform(WaitUntil w);
        std::suspend_always await_transform(WaitWhile w);
    };

    Coroutine() = default;
    explicit Coroutine(Handle h) : handle_(h) {}
    Coroutine(Coroutine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Coroutine& operator=(Coroutine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;
    ~Coroutine() {
        if (handle_) handle_.destroy();
    }

    Handle release() { return std::exchange(handle_, {}); }
    explicit operator bool() const { return static_cast<bool>(handle_); }

private:
    Handle handle_;
};

}  // namespace engine
