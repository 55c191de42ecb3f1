#include "app/FrameLimiter.h"

#include <thread>

namespace foam {

FrameLimiter::Clock::time_point FrameLimiter::Deadline(Clock::time_point now) {
    Clock::time_point due = next_;
    if (due < now) due = now;  // late: no wait, and the next frame gets a whole interval
    next_ = due + interval_;
    return due;
}

void FrameLimiter::WaitUntil(Clock::time_point now) {
    Clock::time_point due = Deadline(now);
    if (due > now) std::this_thread::sleep_until(due);
}

}  // namespace foam
