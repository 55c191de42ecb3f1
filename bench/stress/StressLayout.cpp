/*
 * Turns a seed and a set of counts into a repeatable scene. The grid cells are split into lane and
 * obstacle lists, each list is partly shuffled by one shared random stream, and the drawn cells
 * become world positions. The counts are checked before any draw, and the CSV dump lists the
 * result in drawing order. The same parameters give the same positions as long as the order of the
 * draws stays unchanged.
 */
#include "bench/stress/StressLayout.h"

#include <cmath>
#include <cstdio>

namespace stress {

namespace {
constexpr int kGrid = 100;

// Centres are 2 units apart and symmetric about the origin: cell 0 lies at (-99, -99), cell 9999
// at (99, 99).
engine::Vector3 CellCentre(int cell, float y) {
    int i = cell / kGrid, j = cell % kGrid;
    return {static_cast<float>(-99 + 2 * i), y, static_cast<float>(-99 + 2 * j)};
}

// Partial Fisher–Yates: the first `picks` entries of `cells` become the draw.
void PartialShuffle(std::vector<int>& cells, int picks, Lcg& rng) {
    size_t count = cells.size();
    for (size_t i = 0; i < static_cast<size_t>(picks); ++i) {
        // Next() stays below 1, so j falls in i..count-1 and entries already drawn are not touched
        // again.
        size_t j = i + static_cast<size_t>(std::floor(rng.Next() * static_cast<double>(count - i)));
        std::swap(cells[i], cells[j]);
    }
}
}  // namespace

bool BuildStressLayout(const StressParams& p, StressLayout& out, std::string& error) {
    std::vector<int> obstacleCells, laneCells;
    for (int c = 0; c < kGrid * kGrid; ++c) {
        int i = c / kGrid, j = c % kGrid;
        // 20 lane rows and 20 lane columns share 400 crossings, which leaves 3600 lane cells and
        // 6400 obstacle cells.
        if (i % 5 == 2 || j % 5 == 2) laneCells.push_back(c);
        else obstacleCells.push_back(c);
    }
    if (p.obstacles < 0 || p.obstacles > static_cast<int>(obstacleCells.size())) {
        error = "M must be within 0.." + std::to_string(obstacleCells.size());
        return false;
    }
    if (p.movers < 0 || p.agents < 0 || p.movers + p.agents > static_cast<int>(laneCells.size())) {
        error = "N + A must be within 0.." + std::to_string(laneCells.size());
        return false;
    }
    Lcg rng(p.seed);
    PartialShuffle(obstacleCells, p.obstacles, rng);
    // Movers and agents come from one draw, so no two of them share a cell. Swapping this with the
    // obstacle draw would change the layout of every seed.
    PartialShuffle(laneCells, p.movers + p.agents, rng);
    out = {};
    for (int k = 0; k < p.obstacles; ++k) out.obstacles.push_back(CellCentre(obstacleCells[static_cast<size_t>(k)], 0.5f));
    for (int k = 0; k < p.movers; ++k) out.movers.push_back(CellCentre(laneCells[static_cast<size_t>(k)], 0.95f));
    for (int k = 0; k < p.agents; ++k)
        out.agents.push_back(CellCentre(laneCells[static_cast<size_t>(p.movers + k)], 0.95f));
    return true;
}

std::string LayoutCsv(const StressLayout& layout) {
    std::string s;
    char line[96];
    auto rows = [&](const char* kind, const std::vector<engine::Vector3>& v) {
        for (const auto& p : v) {
            std::snprintf(line, sizeof line, "%s,%f,%f,%f\n", kind, static_cast<double>(p.x), static_cast<double>(p.y),
                          static_cast<double>(p.z));
            s += line;
        }
    };
    rows("obstacle", layout.obstacles);
    rows("mover", layout.movers);
    rows("agent", layout.agents);
    return s;
}

}  // namespace stress
