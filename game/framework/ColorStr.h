// game/framework/ColorStr.h — rich-text colour markup for diagnostic log lines.
#pragma once

#include <string>
#include <string_view>

class ColorStr final {
public:
    // Red, bold, size 14: gate and death lines.
    static std::string FH3_Red(std::string_view text) {
        return "<color=#FF0000><b><size=14>" + std::string(text) + "</size></b></color>";
    }
    static std::string FH5_Yellow(std::string_view text) { return "<color=#FFFF00>" + std::string(text) + "</color>"; }
};
