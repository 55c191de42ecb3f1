#include "game/ads/NativeMsgReceiver.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/host/HostService.h"

namespace Kelvanor {

void NativeMsgReceiver::Awake() {
    // The host reaches this object by its name and these three entries only.
    auto& host = engine::host::HostService::Of(world());
    for (const char* method : SuccessMethods) host.AllowReceiver(gameObject().name(), method);
}

bool NativeMsgReceiver::AddEvent(const std::string& args, ProcessEvent processEvent) {
    if (args.empty() || m_MsgDic.count(args)) return false;
    m_MsgDic.emplace(args, std::move(processEvent));
    return true;
}

bool NativeMsgReceiver::RemoveEvent(const std::string& args) { return !args.empty() && m_MsgDic.erase(args) > 0; }

bool NativeMsgReceiver::HasEvent(const std::string& args) const { return m_MsgDic.count(args) > 0; }

bool NativeMsgReceiver::MsgProcess(const std::string& args) {
    if (args.empty()) {
        engine::LogWarning("发放奖励【{}】失败.", "null or empty");
        return false;
    }
    engine::Log("发送奖励，参数:{}.", args);
    auto it = m_MsgDic.find(args);
    if (it == m_MsgDic.end()) {
        engine::LogError("发放奖励{}失败.", args);
        return false;
    }
    // A handler may register or release events (a reward that asks for the next one): run a copy.
    ProcessEvent handler = it->second;
    if (handler) handler(args);
    return true;
}

}  // namespace Kelvanor

FOAM_REFLECT(Kelvanor::NativeMsgReceiver)
FOAM_METHODS(Kelvanor::NativeMsgReceiver, OnRewardedVideoAdSuccess, OnBannerAdSuccess, OnFullScreeAdSuccess)
