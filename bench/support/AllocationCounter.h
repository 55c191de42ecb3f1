// bench/support/AllocationCounter.h — counts heap allocations of the benchmark process, so benchmarks
// can show that per-frame work allocates nothing once warmed up. Linking this library replaces the
// global operator new of the executable.
#pragma once

#include <cstdint>

namespace bench {
uint64_t AllocationCount();  // allocations since the process started
}
