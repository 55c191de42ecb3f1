// game/ads/CmdManager.h — the host's command lines: the first word names a command in a table built
// once (the start-up hooks run first), the rest are its arguments, split at every single space with
// empty pieces kept. A line never lets an exception out: a failing line is logged with its text and
// the failure, and the next line runs as usual.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/ads/ICmdExecutor.h"

namespace AdEvent {

class CmdManager {
public:
    static constexpr const char* Split = " ";

    // Runs one command line.
    static void Execute(const std::string& token);
    // The command table (built on first use).
    static const std::map<std::string, std::unique_ptr<ICmdExecutor>, std::less<>>& Executors();
    // The arguments of a line without any.
    static const std::vector<std::string> Empty;

    // "Kind: message" of a caught exception, for the log.
    static std::string ExceptionText(const std::exception& e);
};

}  // namespace AdEvent
