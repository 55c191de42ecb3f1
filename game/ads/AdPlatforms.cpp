/*
 * Converts platform and orientation values to text, and text back to a game platform. Values
 * without a name are written as decimal numbers, which the parser also accepts, so an unnamed game
 * platform survives the round trip.
 */
#include "game/ads/AdPlatforms.h"

#include <array>
#include <charconv>

namespace {

// The position gives the value, 100 plus the index: "Oppo" at index 2 is 102 and "W4399" at index
// 18 is 118. Inserting or reordering names shifts the values of those after them.
constexpr std::array<std::string_view, 19> GamePlatformNames = {
    "Hw", "HwOverseas", "Oppo", "Vivo", "Google", "Toutiao", "Xm", "Mz", "Harmony", "HwQg",
    "OppoQg", "VivoQg", "Qq", "Wx", "Bilibili", "Zfb", "BdQg", "TtoQg", "W4399"};
constexpr int32_t FirstGamePlatform = 100;

}  // namespace

std::string GamePlatformName(GamePlatform platform) {
    int32_t v = static_cast<int32_t>(platform);
    if (v >= FirstGamePlatform && v < FirstGamePlatform + static_cast<int32_t>(GamePlatformNames.size()))
        return std::string(GamePlatformNames[static_cast<size_t>(v - FirstGamePlatform)]);
    return std::to_string(v);
}

std::string AppPlatformName(AppPlatform platform) {
    switch (platform) {
        case AppPlatform::Pc: return "Pc";
        case AppPlatform::Android: return "Android";
        case AppPlatform::Ios: return "Ios";
        case AppPlatform::Harmony: return "Harmony";
    }
    return std::to_string(static_cast<int32_t>(platform));
}

std::string OriName(Ori orientation) {
    switch (orientation) {
        case Ori::Landscape: return "Landscape";
        case Ori::Portrait: return "Portrait";
    }
    return std::to_string(static_cast<int32_t>(orientation));
}

// Names are tried first and must match exactly, including case; then the whole text must be an
// integer. The number is not checked against the known platforms, so "500" yields a value without
// a name.
std::optional<GamePlatform> ParseGamePlatform(std::string_view text) {
    for (size_t i = 0; i < GamePlatformNames.size(); ++i)
        if (text == GamePlatformNames[i]) return static_cast<GamePlatform>(FirstGamePlatform + static_cast<int32_t>(i));
    int32_t value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (begin != end && *begin == '+') ++begin;  // a leading sign is part of an integer's text
    // Refuses empty text, a lone "+" and "+-5", whose minus from_chars would otherwise accept once
    // the plus is skipped.
    if (begin == end || (begin != text.data() && *begin == '-')) return std::nullopt;
    auto [stop, ec] = std::from_chars(begin, end, value);
    // Refuses numbers too large for int32_t and text with a remainder, such as "102x".
    if (ec != std::errc() || stop != end) return std::nullopt;
    return static_cast<GamePlatform>(value);
}
