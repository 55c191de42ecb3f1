// bench/stress/StressLayout.h — the seeded layout of the course stress scene.
//
// A floor, four walls, a 100 × 100 grid of 2-unit cells whose rows and columns with index % 5 == 2
// are free lanes, M unit boxes in obstacle cells and N + A spawn points in lane cells, all drawn
// from a 32-bit LCG so another engine can build the very same scene.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace stress {

// x ← 1664525·x + 1013904223 (mod 2³²); u = x / 2³².
class Lcg final {
public:
    explicit Lcg(uint32_t seed) : x_(seed) {}
    double Next() {
        x_ = 1664525u * x_ + 1013904223u;
        return static_cast<double>(x_) / 4294967296.0;
    }

private:
    uint32_t x_;
};

struct StressParams {
    int movers = 50;      // N
    int obstacles = 2000; // M
    int agents = 30;      // A
    int frames = 3000;    // F
    uint32_t seed = 1;    // S
};

struct StressLayout {
    std::vector<engine::Vector3> obstacles;  // centres of unit boxes
    std::vector<engine::Vector3> movers;     // spawn points
    std::vector<engine::Vector3> agents;
};

// Fails (returns false) when the grid cannot hold the requested counts.
bool BuildStressLayout(const StressParams& p, StressLayout& out, std::string& error);
// The layout as "obstacle,x,y,z" / "mover,…" / "agent,…" rows with six decimals.
std::string LayoutCsv(const StressLayout& layout);

}  // namespace stress
