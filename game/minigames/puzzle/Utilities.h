// game/minigames/puzzle/Utilities.h — list helpers of the puzzle rooms.
#pragma once

#include <utility>
#include <vector>

#include "engine/core/Random.h"

class Utilities {
public:
    // A copy of `list` in random order (Fisher–Yates from the back); `list` is left as it is.
    template <typename T>
    static std::vector<T> Shuffle(const std::vector<T>& list, engine::Random& random) {
        std::vector<T> out = list;
        for (int n = static_cast<int>(out.size()); n >= 2; --n) {
            int j = random.Range(0, n);
            std::swap(out[static_cast<size_t>(j)], out[static_cast<size_t>(n - 1)]);
        }
        return out;
    }
    // Puts `element` first and drops the last element, keeping the length; returns the same list.
    template <typename T>
    static std::vector<T>& PushToTop(std::vector<T>& list, T element) {
        if (list.empty()) return list;
        list.insert(list.begin(), std::move(element));
        list.pop_back();
        return list;
    }
};
