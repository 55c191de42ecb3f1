// engine/core/Text.h — how values read as text where the game shows or logs them.
//
// Booleans are "True"/"False"; a 64-bit float prints in the general format with at most 15
// significant digits ("250", "1.5", "1E+16"); D2 pads an integer to at least two digits ("05").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine::text {

std::string Bool(bool v);
std::string Double(double v);   // general format, 15 significant digits
std::string Float(float v);     // general format, 7 significant digits (how a 32-bit float reads)
std::string D2(int64_t v);
std::string Int(int64_t v);

// Replaces "{0}", "{1}", … with the arguments; other braces stay as they are.
std::string FormatIndexed(std::string_view pattern, std::initializer_list<std::string_view> args);

// Equal when they differ only in the case of ASCII letters (names typed in settings and scripts).
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace engine::text
