// game/economy/CurrencyManager.h — how amounts of money and durations read on screen.
//
//     CurrencyManager::Convert(1500)      → "1,5K"   (suffix per power of 1000, comma as decimal mark)
//     CurrencyManager::ConvertTime2(307)  → "05:07"  (the play clock)
//     CurrencyManager::ConvertTime(3700)  → "1h 1m"
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class CurrencyManager final {
public:
    CurrencyManager() = delete;

    // Suffixes of 1000^1 … 1000^30: "K", "M", "B", "T", then "aa" … "az".
    static constexpr std::array<std::string_view, 30> format = {
        "K",  "M",  "B",  "T",  "aa", "ab", "ac", "ad", "ae", "af", "ag", "ah", "ai", "aj", "ak",
        "al", "am", "an", "ao", "ap", "aq", "ar", "as", "at", "au", "av", "aw", "ax", "ay", "az"};

    // Below 1000: the amount rounded to a whole number (ties to even). From 1000 up: the amount in
    // the largest power of 1000 that leaves less than 1000, one decimal below 100, with its suffix.
    static std::string Convert(double input);
    // "mm:ss" below an hour, "hh:mm:ss" below a day, "dd:hh:mm:ss" from a day up.
    static std::string ConvertTime2(int second);
    // "1d 2h", "1h 5m", "5m 7s" or "42s"; the second part is left out when it is 0 (the blank stays).
    static std::string ConvertTime(int second);
    // Whole seconds from a stored local date-time to now: a date ("2024-05-01", "2024/05/01" or
    // "05/01/2024", month first), alone or with a time after a blank or 'T' ("13:45", "13:45:00",
    // "13:45:00.5", "1:45 PM"). 0 for an empty text; 0 with a warning for one that does not parse or
    // names a day that does not exist ("2024-02-30").
    static int Offline(const std::string& dateTime);
};
