// The JNI bridge round trip against a real JVM: calls by name with typed arguments and results, Java
// errors as HostCallError, and the host's messages back through the player class's native method.
#include "engine/host/JniHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/host/HostService.h"

#ifdef FOAM_JNI_CLASSES
#include <jni.h>
#endif
#ifndef FOAM_JNI_MISSING
#define FOAM_JNI_MISSING "no JDK in this build"
#endif

#if defined(__SANITIZE_ADDRESS__)
// The JVM takes SIGSEGV on purpose (its implicit null checks) and keeps memory to the end: let it.
extern "C" const char* __asan_default_options() { return "handle_segv=0:allow_user_segv_handler=1:detect_leaks=0"; }
#endif

namespace {

class RewardInbox final : public engine::Behaviour {
public:
    void OnRewardedVideoAdSuccess(std::string id) { ids.push_back(std::move(id)); }
    std::vector<std::string> ids;
};

#ifdef FOAM_JNI_CLASSES
// One JVM per process, started on first use and kept to the end (a JVM cannot be started twice).
JavaVM* TestVm() {
    static JavaVM* vm = [] {
        std::string classPath = std::string("-Djava.class.path=") + FOAM_JNI_CLASSES;
        JavaVMOption options[] = {{const_cast<char*>(classPath.c_str()), nullptr},
                                  {const_cast<char*>("-Xrs"), nullptr}};  // leave signals to the test
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = 2;
        args.options = options;
        JavaVM* created = nullptr;
        JNIEnv* env = nullptr;
        if (JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &args) != JNI_OK) return static_cast<JavaVM*>(nullptr);
        return created;
    }();
    return vm;
}

void CallStatic(const char* cls, const char* method) {
    JNIEnv* env = nullptr;
    TestVm()->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    jclass c = env->FindClass(cls);
    env->CallStaticVoidMethod(c, env->GetStaticMethodID(c, method, "()V"));
}

std::string RecordedCalls() {
    JNIEnv* env = nullptr;
    TestVm()->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    jclass c = env->FindClass("org/foamrun/app/TestHostActivity");
    auto s = static_cast<jstring>(env->CallStaticObjectMethod(c, env->GetStaticMethodID(c, "Calls", "()Ljava/lang/String;")));
    const char* chars = env->GetStringUTFChars(s, nullptr);
    std::string out = chars;
    env->ReleaseStringUTFChars(s, chars);
    return out;
}
#endif

}  // namespace

FOAM_REFLECT(RewardInbox)
FOAM_METHODS(RewardInbox, OnRewardedVideoAdSuccess)

TEST(JniHostTest, RoundTripThroughTheJavaHost) {
#ifndef FOAM_JNI_CLASSES
    GTEST_SKIP() << FOAM_JNI_MISSING;
#else
    ASSERT_NE(TestVm(), nullptr) << "the JVM did not start";
    std::string error;
    auto made = engine::host::JniHost::Create(TestVm(), {}, error);
    ASSERT_TRUE(made) << error;
    engine::World w;
    auto& service = engine::host::HostService::Of(w);
    engine::host::JniHost& host = *made;
    service.SetHost(std::move(made));
    service.AllowReceiver("Game Framework", "OnRewardedVideoAdSuccess");
    RewardInbox& inbox = w.CreateGameObject("Game Framework").AddComponent<RewardInbox>();

    EXPECT_THROW(host.Call("ShowInterstitialAd2", {}), engine::host::HostCallError) << "no activity yet";
    CallStatic("org/foamrun/app/TestHostActivity", "Install");

    host.Call("ShowInterstitialAd2", {});
    host.Call("ShowRewardedVideoAd", {std::string("0218414506729")});
    host.Call("Quit", {int32_t{3}});
    EXPECT_EQ(host.CallString("GetAppType", {}), "-1");
    EXPECT_EQ(host.CallInt("GetAppLanguage", {}), 3);
    host.CallStatic("Ping", {});
    EXPECT_EQ(RecordedCalls(), "ShowInterstitialAd2\nShowRewardedVideoAd 0218414506729\nQuit 3");

    // The reward report came back from a Java thread; it is delivered on the next frame.
    EXPECT_TRUE(inbox.ids.empty());
    w.Step(1.0f / 60);
    EXPECT_EQ(inbox.ids, std::vector<std::string>{"0218414506729"});

    // Texts cross whole, whatever their characters.
    host.Call("ShowRewardedVideoAd", {std::string("奖励🎁")});
    w.Step(1.0f / 60);
    EXPECT_EQ(inbox.ids.back(), "奖励🎁");

    struct Failing {
        const char* what;
        std::function<void()> call;
        const char* message;
    };
    for (const Failing& f : std::vector<Failing>{
             {"missing method", [&] { host.Call("NoSuchMethod", {}); }, "java.lang.NoSuchMethodError: NoSuchMethod"},
             {"wrong argument types", [&] { host.Call("Quit", {std::string("3")}); }, "NoSuchMethodError: Lorg/foamrun/app/TestHostActivity;.Quit(Ljava/lang/String;)V"},
             {"Java exception", [&] { host.CallInt("AllowQuarnQuit", {}); },
              "java.lang.IllegalStateException: quit is the host's to decide"},
             {"bad UTF-8", [&] { host.Call("ShowRewardedVideoAd", {std::string("\xC3")}); }, "not valid UTF-8"}}) {
        try {
            f.call();
            ADD_FAILURE() << f.what << ": no error";
        } catch (const engine::host::HostCallError& e) {
            EXPECT_NE(std::string(e.what()).find(f.message), std::string::npos) << f.what << ": " << e.what();
        }
    }
    host.Call("ShowInterstitialAd2", {});  // the bridge still works after Java errors
    CallStatic("org/foamrun/app/TestHostActivity", "Uninstall");
#endif
}

TEST(JniHostTest, TextConversionRefusesBrokenUtf8) {
    std::u16string wide;
    for (const char* bad : {"\xC3", "\xE4\xBD", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF"})
        EXPECT_FALSE(engine::host::Utf8ToUtf16(bad, wide)) << bad;
    ASSERT_TRUE(engine::host::Utf8ToUtf16("a奖🎁", wide));
    EXPECT_EQ(wide.size(), 4u);
    EXPECT_EQ(engine::host::Utf16ToUtf8(wide), "a奖🎁");
    EXPECT_EQ(engine::host::Utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx") << "an unpaired surrogate becomes U+FFFD";
}
