// game/ads/HostCommands.h — the host's commands: the distribution channel, the orientation, the
// eye-care reminder and simulated rewards; and the start-up hook that follows a channel change with
// the matching bridge. With no argument a command logs its current value; with one it sets it; more
// is a CmdException.
#pragma once

#include "engine/core/Event.h"
#include "game/ads/AdPlatforms.h"
#include "game/ads/ICmdExecutor.h"

namespace AdEvent {

class SetPlatform final : public ICmdExecutor {
public:
    static engine::Event<GamePlatform> OnPlatformChanged;
    void Execute(const std::vector<std::string>& value) override;
};

class SetOrientation final : public ICmdExecutor {
public:
    void Execute(const std::vector<std::string>& value) override;
};

class EyePanel final : public ICmdExecutor {
public:
    void Execute(const std::vector<std::string>& value) override;
};

class Reward final : public ICmdExecutor {
public:
    void Execute(const std::vector<std::string>& value) override;
};

// Harmony's channel uses the Harmony bridge; every other channel the Android one.
class PlatformChangedEvent final : public ICmdInit {
public:
    void Init() override;
};

}  // namespace AdEvent
