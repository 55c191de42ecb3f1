#include "game/economy/CurrencyManager.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Text.h"

namespace {

// Rounding to a number of decimals, ties to even, the way the amounts have always been shown:
// scale, round to the nearest integer (the default floating-point mode breaks ties to even), unscale.
double RoundToEven(double value, int decimals) {
    double scale = decimals == 0 ? 1.0 : std::pow(10.0, decimals);
    return std::nearbyint(value * scale) / scale;
}

std::string WithComma(std::string text) {
    for (char& c : text)
        if (c == '.') c = ',';
    return text;
}

}  // namespace

std::string CurrencyManager::Convert(double input) {
    if (input < 1000) return engine::text::Double(RoundToEven(input, 0));
    for (int k = 1; k <= 30; ++k) {
        double a = input / std::pow(1000.0, k);
        if (a < 1000) {
            double shown = RoundToEven(a, a < 100 ? 1 : 0);
            std::string text = engine::text::Double(shown);
            text += format[static_cast<size_t>(k - 1)];
            return WithComma(std::move(text));
        }
    }
    std::string text = WithComma(engine::text::Double(input / std::pow(1000.0, 30)));
    engine::Log("offline: " + text);
    return text;
}

std::string CurrencyManager::ConvertTime2(int second) {
    using engine::text::D2;
    int d = second / 86400, h = (second % 86400) / 3600, m = (second % 3600) / 60, s = second % 60;
    if (second < 86400 && second % 86400 < 3600) return D2(m) + ":" + D2(s);
    if (second < 86400) return D2(h) + ":" + D2(m) + ":" + D2(s);
    return D2(d) + ":" + D2(h) + ":" + D2(m) + ":" + D2(s);
}

std::string CurrencyManager::ConvertTime(int second) {
    int d = second / 86400, h = (second % 86400) / 3600, m = (second % 3600) / 60, s = second % 60;
    int first = 0, rest = 0;
    const char *firstUnit = "", *restUnit = "";
    if (second >= 86400) {
        first = d, firstUnit = "d ", rest = h, restUnit = "h";
    } else if (second % 86400 >= 3600) {
        first = h, firstUnit = "h ", rest = m, restUnit = "m";
    } else if (second % 3600 < 60) {
        return std::to_string(s) + "s";
    } else {
        first = m, firstUnit = "m ", rest = s, restUnit = "s";
    }
    std::string text = std::to_string(first) + firstUnit;
    if (rest > 0) text += std::to_string(rest) + restUnit;
    return text;
}

int CurrencyManager::Offline(const std::string& dateTime) {
    if (dateTime.empty()) return 0;
    std::tm tm{};
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double sec = 0;
    char sep = 0;
    int used = 0;
    bool parsed = false;
    if (std::sscanf(dateTime.c_str(), "%d-%d-%d%c%d:%d:%lf%n", &year, &month, &day, &sep, &hour, &minute, &sec,
                    &used) == 7 &&
        (sep == ' ' || sep == 'T') && static_cast<size_t>(used) == dateTime.size()) {
        parsed = true;
    } else if (std::sscanf(dateTime.c_str(), "%d/%d/%d %d:%d:%lf%n", &month, &day, &year, &hour, &minute, &sec,
                           &used) == 6) {
        // An optional 12-hour suffix: "AM" / "PM".
        std::string tail = dateTime.substr(static_cast<size_t>(used));
        size_t start = tail.find_first_not_of(' ');
        tail = start == std::string::npos ? std::string() : tail.substr(start);
        if (tail.empty()) {
            parsed = true;
        } else if ((tail == "AM" || tail == "PM") && start > 0 && hour >= 1 && hour <= 12) {
            hour = hour % 12 + (tail == "PM" ? 12 : 0);
            parsed = true;
        }
    }
    parsed = parsed && month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour >= 0 && hour < 24 && minute >= 0 &&
             minute < 60 && sec >= 0 && sec < 61 && year >= 1 && year <= 9999;
    if (!parsed) {
        engine::LogWarning("CurrencyManager.Offline: '{}' is not a date-time; counted as 0 seconds", dateTime);
        return 0;
    }
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = 0;
    tm.tm_isdst = -1;  // local time, daylight saving as it was on that day
    std::time_t then = std::mktime(&tm);
    if (then == static_cast<std::time_t>(-1)) {
        engine::LogWarning("CurrencyManager.Offline: '{}' is outside the local calendar; counted as 0 seconds", dateTime);
        return 0;
    }
    double seconds = std::nearbyint(std::difftime(std::time(nullptr), then) - sec);
    seconds = std::fmax(seconds, static_cast<double>(std::numeric_limits<int>::min()));
    seconds = std::fmin(seconds, static_cast<double>(std::numeric_limits<int>::max()));
    return static_cast<int>(seconds);
}
