// game/ads/NativeMsgReceiver.h — receives the host's reports of earned rewards on the object
// "Game Framework" and runs the handler registered for the report's event id.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/core/Component.h"

namespace Kelvanor {

class NativeMsgReceiver final : public engine::Behaviour {
public:
    using ProcessEvent = std::function<void(const std::string&)>;
    static constexpr const char* SuccessMethods[] = {"OnRewardedVideoAdSuccess", "OnBannerAdSuccess",
                                                     "OnFullScreeAdSuccess"};

    // False when `args` is empty or already registered.
    bool AddEvent(const std::string& args, ProcessEvent processEvent);
    // True when `args` was registered (and is removed now).
    bool RemoveEvent(const std::string& args);
    bool HasEvent(const std::string& args) const;
    // Routes one success report to its handler; false (and a log line) when none is registered.
    bool MsgProcess(const std::string& args);

    // The host's entries, by name, with the event id.
    void OnRewardedVideoAdSuccess(std::string args) { MsgProcess(args); }
    void OnBannerAdSuccess(std::string args) { MsgProcess(args); }
    void OnFullScreeAdSuccess(std::string args) { MsgProcess(args); }

    std::map<std::string, ProcessEvent> m_MsgDic;

protected:
    void Awake() override;
};

}  // namespace Kelvanor
