/*
 * Turns each platform operation into a named call on the world's native host. Call, CallInt,
 * CallString and CallStatic are the only places that touch the host: they catch HostCallError,
 * report it through the virtual ReportCallError and return a neutral value, so the operations
 * above them need no error handling. The app type and the quit request add logic of their own; the
 * rest pass their arguments straight through.
 */
#include "game/platform/PlatformAndroid.h"

#include <charconv>

#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "engine/host/HostService.h"
#include "engine/platform/Application.h"
#include "game/platform/AdMethodName.h"

using Constant::AdMethodName;
using engine::host::HostCallError;
using engine::host::HostService;

std::string PlatformAndroid::GetArgsStr(const PlatformArgs& args) {
    if (args.empty()) return "空";
    std::string out;
    // The separator also follows the last argument, so two arguments a and b give "a;b;".
    for (const auto& a : args) out += engine::host::HostArgText(a) + ";";
    return out;
}

// "调用Android层参数为【a;b;】的方法【Name】时发生错误：message" (kind: 方法 or 静态方法).
std::string PlatformAndroid::CallErrorText(const char* kind, std::string_view method, const PlatformArgs& args,
                                           const std::exception& e) {
    return fmt::format("调用Android层参数为【{}】的{}【{}】时发生错误：{}", GetArgsStr(args), kind, method, e.what());
}

// Virtual so that a derived bridge can choose another log level; the Harmony bridge does.
void PlatformAndroid::ReportCallError(const std::string& text) { engine::LogWarning(text); }

// True means that the host accepted the call, not that an advert was watched or a page was shown.
// Exceptions other than HostCallError pass through to the caller.
bool PlatformAndroid::Call(std::string_view method, const PlatformArgs& args) {
    try {
        HostService::Of(world_).host().Call(method, args);
        return true;
    } catch (const HostCallError& e) {
        ReportCallError(CallErrorText("方法", method, args, e));
        return false;
    }
}

// A failure gives the same 0 as a host that answers 0; callers cannot tell the two apart.
int32_t PlatformAndroid::CallInt(std::string_view method, const PlatformArgs& args) {
    try {
        return HostService::Of(world_).host().CallInt(method, args);
    } catch (const HostCallError& e) {
        ReportCallError(CallErrorText("方法", method, args, e));
        return 0;
    }
}

// Unlike CallInt, this keeps a failure (no value) distinct from an empty answer.
std::optional<std::string> PlatformAndroid::CallString(std::string_view method, const PlatformArgs& args) {
    try {
        return HostService::Of(world_).host().CallString(method, args);
    } catch (const HostCallError& e) {
        ReportCallError(CallErrorText("方法", method, args, e));
        return std::nullopt;
    }
}

bool PlatformAndroid::CallStatic(std::string_view method, const PlatformArgs& args) {
    try {
        HostService::Of(world_).host().CallStatic(method, args);
        return true;
    } catch (const HostCallError& e) {
        ReportCallError(CallErrorText("静态方法", method, args, e));
        return false;
    }
}

int32_t PlatformAndroid::GetAppType(const PlatformArgs&) {
    // Only the first answers count: after the window the edition is taken as settled.
    if (world_.time().realtimeSinceStartup > AppTypeWindowSeconds) return m_AppType;
    // Cleared before asking, so a failed call or unreadable text gives 0 rather than an earlier
    // answer. Within the window every call asks the host again.
    m_AppType = 0;
    if (std::optional<std::string> text = CallString(AdMethodName::GetAppType, {})) {
        int32_t value = 0;
        const char* begin = text->data();
        const char* end = text->data() + text->size();
        auto [stop, ec] = std::from_chars(begin, end, value);
        // The whole text must be one number: "2" gives 2 and "-1" gives -1, while "2a", " 2", an
        // empty text or a value beyond 32 bits leaves 0.
        if (ec == std::errc() && stop == end && begin != end) m_AppType = value;
    }
    return m_AppType;
}

// GetAppType has to run first because it refreshes m_AppType, and && guarantees that order. Only
// type 0 counts as free, which includes the 0 left by a failed query.
bool PlatformAndroid::IsFreeApp() { return GetAppType({}) != -1 && m_AppType == 0; }

bool PlatformAndroid::AllowQuarnQuit() {
    int32_t r = CallInt(AdMethodName::AllowQuarnQuit, {});
    engine::Log("允许Quarn退出？：{}，返回值为：{}", engine::text::Bool(r == 0), r);
    // 0 means yes. As CallInt also returns 0 after an error, a host that cannot answer lets the
    // game quit by itself.
    return r == 0;
}

// Either the game quits itself or the host is asked to do it, never both. The host's permission is
// queried on each call.
bool PlatformAndroid::Quit(const PlatformArgs& args) {
    if (AllowQuarnQuit()) {
        engine::Application::Of(world_).Quit();
        return true;
    }
    if (args.empty()) return Call(AdMethodName::Quit, {});
    // The host takes the language code as one 32-bit integer; a text argument is read as one.
    int32_t code = 0;
    // Only the first argument is used. Text is read up to its first non-digit, so "12x" gives 12;
    // text that does not start with a number, or one too large for 32 bits, leaves code at 0.
    if (const auto* n = std::get_if<int32_t>(&args[0])) {
        code = *n;
    } else {
        const std::string& s = std::get<std::string>(args[0]);
        std::from_chars(s.data(), s.data() + s.size(), code);
    }
    return Call(AdMethodName::Quit, {code});
}

Kelvanor::Language PlatformAndroid::GetAppLanguage(const PlatformArgs& args) {
    // The number is cast without a range check, and a failed call yields the language with value
    // 0.
    return static_cast<Kelvanor::Language>(CallInt(AdMethodName::GetAppLanguage, args));
}

// From here on the operations are plain forwards; the result is that of Call.
bool PlatformAndroid::ShowRewardedVideoAd(const PlatformArgs& a) { return Call(AdMethodName::ShowRewardedVideoAd, a); }
bool PlatformAndroid::ShowBannerAd(const PlatformArgs& a) { return Call(AdMethodName::ShowBannerAd, a); }
bool PlatformAndroid::CleanPackageData(const PlatformArgs& a) { return Call(AdMethodName::CleanPackageData, a); }
bool PlatformAndroid::ShowInterstitialAd(const PlatformArgs& a) { return Call(AdMethodName::ShowInterstitialAd, a); }
bool PlatformAndroid::ShowInterstitialAd2(const PlatformArgs& a) { return Call(AdMethodName::ShowInterstitialAd2, a); }
bool PlatformAndroid::ShowOpenReward(const PlatformArgs& a) { return Call(AdMethodName::ShowOpenReward, a); }
bool PlatformAndroid::BaoXiang(const PlatformArgs& a) { return Call(AdMethodName::BaoXiang, a); }
bool PlatformAndroid::ShowAutoNative(const PlatformArgs& a) { return Call(AdMethodName::ShowAutoNative, a); }
bool PlatformAndroid::ShowInterstitialVideoAd(const PlatformArgs& a) {
    return Call(AdMethodName::ShowInterstitialVideoAd, a);
}
bool PlatformAndroid::ShowFullScreenAd(const PlatformArgs& a) { return Call(AdMethodName::ShowFullScreenAd, a); }
bool PlatformAndroid::MoreWonderful(const PlatformArgs& a) { return Call(AdMethodName::MoreWonderful, a); }
bool PlatformAndroid::ContactCustomerService(const PlatformArgs& a) {
    return Call(AdMethodName::ContactCustomerService, a);
}
bool PlatformAndroid::PrivacyPolicy(const PlatformArgs& a) { return Call(AdMethodName::PrivacyPolicy, a); }
