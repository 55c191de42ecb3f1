// game/ads/CmdException.h — what a host command raises when it is given more arguments than it takes.
#pragma once

#include <stdexcept>
#include <string>

namespace AdEvent {

class CmdException : public std::runtime_error {
public:
    CmdException() : std::runtime_error("Exception of type 'AdEvent.CmdException' was thrown.") {}
    explicit CmdException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace AdEvent
