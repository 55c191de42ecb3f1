// game/ads/AdPlatforms.h — the distribution channel, the bridge variant and the screen orientation the
// advert layer is set up for. Values are fixed: the native host sends them as numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/EnumValues.h"

// The distribution channel (store) of the build.
enum class GamePlatform : int32_t {
    Hw = 100, HwOverseas = 101, Oppo = 102, Vivo = 103, Google = 104, Toutiao = 105, Xm = 106, Mz = 107,
    Harmony = 108, HwQg = 109, OppoQg = 110, VivoQg = 111, Qq = 112, Wx = 113, Bilibili = 114, Zfb = 115,
    BdQg = 116, TtoQg = 117, W4399 = 118,
};

// Which platform bridge serves the adverts.
enum class AppPlatform : int32_t { Pc = 0, Android = 1, Ios = 2, Harmony = 3 };

enum class Ori : int32_t { Landscape = 0, Portrait = 1 };

// The member name, or the number when the value names no member (a channel the host sent as 999).
std::string GamePlatformName(GamePlatform platform);
std::string AppPlatformName(AppPlatform platform);
std::string OriName(Ori orientation);

// A member name (exact letter case) or a decimal 32-bit integer; nothing for anything else.
std::optional<GamePlatform> ParseGamePlatform(std::string_view text);

namespace engine {
FOAM_ENUM_VALUES(::GamePlatform, Hw, HwOverseas, Oppo, Vivo, Google, Toutiao, Xm, Mz, Harmony, HwQg, OppoQg, VivoQg,
                 Qq, Wx, Bilibili, Zfb, BdQg, TtoQg, W4399)
FOAM_ENUM_VALUES(::AppPlatform, Pc, Android, Ios, Harmony)
FOAM_ENUM_VALUES(::Ori, Landscape, Portrait)
}  // namespace engine
