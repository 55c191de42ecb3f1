#include <gtest/gtest.h>

#include "app/FrameLimiter.h"

using foam::FrameLimiter;
using namespace std::chrono_literals;

TEST(FrameLimiter, PacesFastFramesAndDoesNotMakeLateOnesCatchUp) {
    FrameLimiter limiter(16ms);
    FrameLimiter::Clock::time_point t0 = FrameLimiter::Clock::now();
    // A frame that took 1 ms waits for the rest of its interval.
    FrameLimiter::Clock::time_point first = limiter.Deadline(t0 + 1ms);
    EXPECT_GE(first - t0, 15ms);
    EXPECT_LE(first - t0, 17ms);
    // The next fast frame is paced one interval after that deadline.
    EXPECT_EQ(limiter.Deadline(first + 2ms) - first, 16ms);
    // A frame 100 ms late does not wait, and the one after it still gets a whole interval: no burst.
    FrameLimiter::Clock::time_point late = first + 16ms + 100ms;
    EXPECT_EQ(limiter.Deadline(late), late);
    EXPECT_EQ(limiter.Deadline(late + 1ms) - late, 16ms);
}
