/*
 * Turns amounts and durations into short display text and measures how long ago a saved moment
 * was, keeping no state between calls. Convert scales by powers of 1000 before it rounds; the time
 * functions split seconds by division and remainder. Offline runs a strict parser first, because
 * mktime would quietly shift an impossible date to a real one instead of refusing it.
 */
#include "game/economy/CurrencyManager.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Text.h"

namespace {

// Rounding to a number of decimals, ties to even, the way the amounts have always been shown:
// scale, round to the nearest integer (the default floating-point mode breaks ties to even), unscale.
double RoundToEven(double value, int decimals) {
    double scale = decimals == 0 ? 1.0 : std::pow(10.0, decimals);
    // With one decimal, 1.25 becomes 12.5, rounds to the even 12 and comes back as 1.2.
    return std::nearbyint(value * scale) / scale;
}

std::string WithComma(std::string text) {
    for (char& c : text)
        if (c == '.') c = ',';
    return text;
}

// A local date-time as written in the save: its fields, validated against the calendar.
struct LocalDateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0;
};

// Reads the decimal digits at `pos`; the count of digits read goes to `digits`.
bool ReadInt(std::string_view text, size_t& pos, int& value, int& digits) {
    size_t start = pos;
    auto [end, ec] = std::from_chars(text.data() + pos, text.data() + text.size(), value);
    // from_chars accepts a minus sign, which has no place in a date field. The error test comes
    // first: once it passes, at least one character was read and text[start] exists.
    if (ec != std::errc() || text[start] == '-' || text[start] == '+') return false;
    pos = static_cast<size_t>(end - text.data());
    digits = static_cast<int>(pos - start);
    return true;
}

// 2000 and 2024 are leap years, 1900 is not.
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month indexes the table, so it must be 1 to 12 before this is called.
int DaysInMonth(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The forms the saves have held: "2026-12-23", "2026/12/23", "12/23/2026" (month first), each
// alone or followed by a blank or 'T' and "17:30", "17:30:33" or "17:30:33.250", optionally with a
// 12-hour "AM" / "PM" after a blank. Impossible dates ("2024-02-30") and times are refused.
std::optional<LocalDateTime> ParseLocalDateTime(std::string_view text) {
    LocalDateTime out;
    size_t pos = 0;
    int a = 0, b = 0, c = 0, digitsA = 0, digitsB = 0, digitsC = 0, digits = 0;
    if (!ReadInt(text, pos, a, digitsA) || pos >= text.size()) return std::nullopt;
    char sep = text[pos];
    if (sep != '-' && sep != '/') return std::nullopt;
    ++pos;
    if (!ReadInt(text, pos, b, digitsB) || pos >= text.size() || text[pos] != sep) return std::nullopt;
    ++pos;
    if (!ReadInt(text, pos, c, digitsC) || digitsB > 2) return std::nullopt;
    // The four-digit field decides the order: "2024/05/01" starts with the year, "05/01/2024" ends
    // with it and is read as 1 May. With dashes only the year-first form passes.
    if (digitsA == 4 && digitsC <= 2) {
        out.year = a, out.month = b, out.day = c;
    } else if (sep == '/' && digitsA <= 2 && digitsC == 4) {
        out.month = a, out.day = b, out.year = c;
    } else {
        return std::nullopt;
    }
    // The month's range is tested before DaysInMonth uses it; the order of these conditions
    // matters.
    if (out.year < 1 || out.year > 9999 || out.month < 1 || out.month > 12 || out.day < 1 ||
        out.day > DaysInMonth(out.year, out.month))
        return std::nullopt;
    // A date alone stands for midnight, the fields' starting value.
    if (pos == text.size()) return out;

    if (text[pos] != ' ' && text[pos] != 'T') return std::nullopt;
    ++pos;
    if (!ReadInt(text, pos, out.hour, digits) || digits > 2) return std::nullopt;
    if (pos >= text.size() || text[pos] != ':') return std::nullopt;
    ++pos;
    if (!ReadInt(text, pos, out.minute, digits) || digits != 2) return std::nullopt;
    if (pos < text.size() && text[pos] == ':') {
        ++pos;
        int whole = 0;
        if (!ReadInt(text, pos, whole, digits) || digits != 2) return std::nullopt;
        out.second = whole;
        if (pos < text.size() && text[pos] == '.') {
            // The start includes the point, so for "33.25" the text converted is ".25", which is
            // added to the whole 33. A point without digits is refused.
            size_t fracStart = pos;
            ++pos;
            while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
            if (pos == fracStart + 1) return std::nullopt;
            out.second += std::strtod(std::string(text.substr(fracStart, pos - fracStart)).c_str(), nullptr);
        }
    }
    std::string_view tail = text.substr(pos);
    if (tail == " AM" || tail == " PM") {
        if (out.hour < 1 || out.hour > 12) return std::nullopt;
        // The remainder turns 12 into 0 before the half-day is added: 12 AM gives 0, 12 PM gives
        // 12 and 1 PM gives 13.
        out.hour = out.hour % 12 + (tail == " PM" ? 12 : 0);
    } else if (!tail.empty()) {
        return std::nullopt;
    }
    // Checked last, on the 24-hour value, so it covers both ways of writing the hour.
    if (out.hour > 23 || out.minute > 59 || out.second >= 60) return std::nullopt;
    return out;
}

}  // namespace

std::string CurrencyManager::Convert(double input) {
    // Negative amounts also end here, whatever their size, and get no suffix.
    if (input < 1000) return engine::text::Double(RoundToEven(input, 0));
    for (int k = 1; k <= 30; ++k) {
        double a = input / std::pow(1000.0, k);
        // The first power that brings the amount under 1000 wins: 1,500,000 is still 1500 at k = 1
        // and becomes 1.5 at k = 2, which takes format[1], "M".
        if (a < 1000) {
            double shown = RoundToEven(a, a < 100 ? 1 : 0);
            std::string text = engine::text::Double(shown);
            text += format[static_cast<size_t>(k - 1)];
            return WithComma(std::move(text));
        }
    }
    // Reached when even the last suffix leaves 1000 or more; the scaled amount is then shown
    // unrounded and without a suffix, and logged.
    std::string text = WithComma(engine::text::Double(input / std::pow(1000.0, 30)));
    engine::Log("offline: " + text);
    return text;
}

std::string CurrencyManager::ConvertTime2(int second) {
    using engine::text::D2;
    // Each remainder drops the larger units: 90061 splits into 1 day, 1 hour, 1 minute and 1
    // second.
    int d = second / 86400, h = (second % 86400) / 3600, m = (second % 3600) / 60, s = second % 60;
    if (second < 86400 && second % 86400 < 3600) return D2(m) + ":" + D2(s);
    if (second < 86400) return D2(h) + ":" + D2(m) + ":" + D2(s);
    return D2(d) + ":" + D2(h) + ":" + D2(m) + ":" + D2(s);
}

std::string CurrencyManager::ConvertTime(int second) {
    int d = second / 86400, h = (second % 86400) / 3600, m = (second % 3600) / 60, s = second % 60;
    // Only the two largest units are kept and the remainder is cut, not rounded: 3700 seconds are
    // 1 hour and 1 minute, and the other 40 seconds are dropped.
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
    std::optional<LocalDateTime> parsed = ParseLocalDateTime(dateTime);
    if (!parsed) {
        engine::LogWarning("CurrencyManager.Offline: '{}' is not a date-time; counted as 0 seconds", dateTime);
        return 0;
    }
    int year = parsed->year, month = parsed->month, day = parsed->day, hour = parsed->hour,
        minute = parsed->minute;
    double sec = parsed->second;
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so May 2024 is stored as 124 and 4.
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
    // tm_sec takes whole numbers only, so the seconds are left out of the calendar conversion and
    // subtracted here with their fraction. A moment still to come gives a negative result.
    double seconds = std::nearbyint(std::difftime(std::time(nullptr), then) - sec);
    // Converting a double beyond the range of int is undefined, so the value is limited first. An
    // int holds about 68 years of seconds; a date in 1900 ends at the maximum.
    seconds = std::fmax(seconds, static_cast<double>(std::numeric_limits<int>::min()));
    seconds = std::fmin(seconds, static_cast<double>(std::numeric_limits<int>::max()));
    return static_cast<int>(seconds);
}
