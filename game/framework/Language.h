// game/framework/Language.h — the app's language, as the host reports it ("GetAppLanguage") and the
// framework's localisation holds it. The host's codes are kept as they come, so values beyond the
// named ones survive a round trip.
#pragma once

#include <cstdint>

namespace Kelvanor {

enum class Language : int32_t {
    Unspecified = 0,
    ChineseSimplified = 1,
    ChineseTraditional = 2,
    English = 3,
};

}  // namespace Kelvanor
