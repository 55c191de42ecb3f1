// app/FrameLimiter.h — caps the window loop's frame rate when vsync does not.
#pragma once

#include <chrono>

namespace foam {

class FrameLimiter final {
public:
    using Clock = std::chrono::steady_clock;
    // A little under 1/60 s: a display that paces the swap at 60 Hz never waits here.
    static constexpr Clock::duration kDefaultInterval = std::chrono::microseconds(16000);

    explicit FrameLimiter(Clock::duration interval) : interval_(interval), next_(Clock::now() + interval) {}

    // Sleeps until one interval has passed since the previous frame's deadline. A frame that ran late
    // starts the count anew instead of letting later frames race to catch up.
    void Wait() { WaitUntil(Clock::now()); }
    // The time it will sleep until when called at `now` (tests).
    Clock::time_point Deadline(Clock::time_point now);

private:
    void WaitUntil(Clock::time_point now);
    Clock::duration interval_;
    Clock::time_point next_;
};

}  // namespace foam
