/*
 * Turns one host-call argument into log text; integers come out in decimal.
 */
#include "engine/host/NativeHost.h"

namespace engine::host {

std::string HostArgText(const HostArg& arg) {
    if (const auto* text = std::get_if<std::string>(&arg)) return *text;
    return std::to_string(std::get<int32_t>(arg));
}

}  // namespace engine::host
