// game/ads/ICmdExecutor.h — a host command: runs with the arguments of its command line; throws on
// bad arguments (the command channel logs the line and goes on with the next).
#pragma once

#include <string>
#include <vector>

namespace AdEvent {

class ICmdExecutor {
public:
    virtual ~ICmdExecutor() = default;
    virtual void Execute(const std::vector<std::string>& value) = 0;
};

// A start-up hook run once while the command table is built.
class ICmdInit {
public:
    virtual ~ICmdInit() = default;
    virtual void Init() = 0;
};

}  // namespace AdEvent
