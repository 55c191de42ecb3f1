/*
 * Formats booleans, integers and floating-point numbers as text, fills numbered placeholders in a
 * pattern and compares strings without regard to case. Double and Float share General and differ
 * only in the number of significant digits they ask for. The functions keep no state between
 * calls.
 */
#include "engine/core/Text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine::text {

namespace {
// The "G" format: fixed notation when the exponent is in (-5, precision), scientific otherwise
// ("E+16" style exponent with at least two digits), trailing zeros removed.
std::string General(double v, int precision) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    if (v == 0) return "0";
    char buf[64];
    // The exponent is read back from this rounded text, not computed from v, so rounding up
    // counts: at precision 7, 9999999.6 prints as 1.000000E+07 and takes the scientific branch,
    // giving "1E+07".
    std::snprintf(buf, sizeof buf, "%.*E", precision - 1, v);
    // buf: [-]d.dddE[+-]xx
    std::string s(buf);
    size_t e = s.find('E');
    int exponent = std::atoi(s.c_str() + e + 1);
    if (exponent > -5 && exponent < precision) {
        // Leaves the digits not used before the point: 250 at precision 15 has exponent 2, so 12
        // decimals are printed and then trimmed to "250".
        std::snprintf(buf, sizeof buf, "%.*f", std::max(0, precision - 1 - exponent), v);
        std::string f(buf);
        if (f.find('.') != std::string::npos) {
            while (!f.empty() && f.back() == '0') f.pop_back();
            if (!f.empty() && f.back() == '.') f.pop_back();
        }
        if (f == "-0") f = "0";
        return f;
    }
    std::string mantissa = s.substr(0, e);
    if (mantissa.find('.') != std::string::npos) {
        while (!mantissa.empty() && mantissa.back() == '0') mantissa.pop_back();
        if (!mantissa.empty() && mantissa.back() == '.') mantissa.pop_back();
    }
    char expbuf[16];
    std::snprintf(expbuf, sizeof expbuf, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return mantissa + expbuf;
}
}  // namespace

std::string Bool(bool v) { return v ? "True" : "False"; }
std::string Double(double v) { return General(v, 15); }
std::string Float(float v) { return General(static_cast<double>(v), 7); }

std::string D2(int64_t v) {
    char buf[32];
    // Width 2 would count the minus sign and print -5 as "-5"; writing the sign separately gives
    // "-05".
    if (v < 0) std::snprintf(buf, sizeof buf, "-%02lld", static_cast<long long>(-v));
    else std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(v));
    return buf;
}

std::string Int(int64_t v) { return std::to_string(v); }

// Works in one pass, so braces inside an inserted argument are not expanded. Doubled braces are no
// escape: "{{0}}" with "a" gives "{a}".
std::string FormatIndexed(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(pattern.size() + 16);
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{') {
            size_t close = pattern.find('}', i);
            if (close != std::string_view::npos && close > i + 1) {
                bool digits = true;
                size_t index = 0;
                for (size_t k = i + 1; k < close; ++k) {
                    if (pattern[k] < '0' || pattern[k] > '9') { digits = false; break; }
                    index = index * 10 + static_cast<size_t>(pattern[k] - '0');
                }
                // An index without an argument, such as "{2}" with two arguments, is copied
                // unchanged.
                if (digits && index < args.size()) {
                    out += *(args.begin() + index);
                    i = close;
                    continue;
                }
            }
        }
        out += pattern[i];
    }
    return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // tolower needs a value in the unsigned char range, hence the casts for bytes above 127.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace engine::text
