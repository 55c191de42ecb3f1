// engine/core/EnumValues.h — the allowed values of an enum read from data files.
//
// Every enum that is a registered field declares its values next to its definition, inside namespace
// engine, so a scene file can only hold a value the code knows:
//
//     enum class FillMethod : uint8_t { Horizontal = 0, Vertical = 1, Radial360 = 4 };
//     FOAM_ENUM_VALUES(Image::FillMethod, Horizontal, Vertical, Radial360)
//
// Data files may give either the number or the enumerator's name.
#pragma once

#include <string_view>
#include <type_traits>

namespace engine {

// Specialised by FOAM_ENUM_VALUES: `values` (the enumerators) and `names` (their names, comma separated).
template <typename E>
struct EnumTraits;

template <typename E, typename = void>
inline constexpr bool kHasEnumValues = false;
template <typename E>
inline constexpr bool kHasEnumValues<E, std::void_t<decltype(EnumTraits<E>::values)>> = true;

// The name of the index-th enumerator in a FOAM_ENUM_VALUES list.
constexpr std::string_view EnumNameAt(std::string_view names, size_t index) {
    for (size_t i = 0; i < index; ++i) {
        size_t comma = names.find(',');
        if (comma == std::string_view::npos) return {};
        names.remove_prefix(comma + 1);
    }
    names = names.substr(0, names.find(','));
    while (!names.empty() && names.front() == ' ') names.remove_prefix(1);
    while (!names.empty() && names.back() == ' ') names.remove_suffix(1);
    return names;
}

}  // namespace engine

#define FOAM_ENUM_VALUES(E, ...)                        \
    template <>                                         \
    struct EnumTraits<E> {                              \
        using enum E;                                   \
        static constexpr E values[] = {__VA_ARGS__};    \
        static constexpr const char* names = #__VA_ARGS__; \
    };
