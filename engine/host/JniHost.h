// engine/host/JniHost.h — the native host on Android: calls on the host activity through JNI.
//
// For every call the activity is read anew from the static field "currentActivity" of the host's
// player class, and the instance method of that name is called with a signature made from the
// arguments (text → java.lang.String, integer → int) and the result asked for (void, int, String).
// A Java exception, a missing method or a missing activity becomes HostCallError with the Java
// text. The player class gets the native method
//     static native void SendMessage(String object, String method, String text)
// through which the host sends its messages (from any Java thread).
//
// The JavaVM is the one the process runs in (Android's, or one a test started); the bridge never
// starts or stops it. Texts cross as UTF-16, so every Unicode character survives both ways; a text
// that is not valid UTF-8 is refused.
#pragma once

#include <memory>
#include <string>

#include "engine/host/NativeHost.h"

namespace engine::host {

struct JniHostConfig {
    std::string playerClass = "org/foamrun/app/FoamPlayer";  // JNI class name (slashes)
    std::string activityField = "currentActivity";
    std::string activitySignature = "Landroid/app/Activity;";
};

class JniHost final : public NativeHost {
public:
    // `javaVm` is the process's JavaVM* (kept opaque here: the JDK's and Android's jni.h name the
    // struct differently). nullptr with `error` set when the player class or its field cannot be
    // found, or when this build has no JNI.
    static std::unique_ptr<JniHost> Create(void* javaVm, const JniHostConfig& config, std::string& error);
    ~JniHost() override;

    void Call(std::string_view method, const HostArgs& args) override;
    int32_t CallInt(std::string_view method, const HostArgs& args) override;
    std::string CallString(std::string_view method, const HostArgs& args) override;
    void CallStatic(std::string_view method, const HostArgs& args) override;

    // Delivers a message from the host (the native SendMessage lands here).
    void Receive(std::string object, std::string method, std::string text) const {
        Send(std::move(object), std::move(method), std::move(text));
    }

    struct Impl;

private:
    explicit JniHost(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// UTF-8 ↔ UTF-16 for the bridge; false for text that is not valid UTF-8 (or unpaired surrogates).
bool Utf8ToUtf16(std::string_view in, std::u16string& out);
std::string Utf16ToUtf8(std::u16string_view in);

}  // namespace engine::host
