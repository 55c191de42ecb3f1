/*
 * Carries calls and messages between the engine and Java, converting text between UTF-8 and UTF-16
 * on the way. Outgoing calls all run through Impl::Invoke, which builds the Java signature from
 * the arguments, looks the method up by name and turns a Java exception into HostCallError.
 * Incoming messages enter at NativeSendMessage and go to the host in s_receiver, which Create sets
 * as its last step and the destructor clears as its first. Without JNI the text converters remain,
 * Create fails and the calls throw.
 */
#include "engine/host/JniHost.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace engine::host {

// Strict conversion: the first malformed byte ends it with false, and `out` then holds only the
// part converted so far, so callers must not use it.
bool Utf8ToUtf16(std::string_view in, std::u16string& out) {
    out.clear();
    // Enough for any input, since a character never takes more UTF-16 units than UTF-8 bytes.
    out.reserve(in.size());
    for (size_t i = 0; i < in.size();) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        uint32_t cp = 0;
        size_t extra = 0;
        // The lead byte gives the number of following bytes and the top bits of the value. For the
        // euro sign, E2 82 AC, it leaves 2 with extra = 2; the loop below makes that 0x82 and then
        // 0x20AC.
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            // A continuation byte (80 to BF) or F8 and above cannot start a character.
            return false;
        }
        if (i + extra >= in.size()) return false;  // cut off inside a character
        for (size_t k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(in[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode are not text.
        static constexpr uint32_t MinOf[] = {0, 0x80, 0x800, 0x10000};
        // MinOf is indexed by the number of following bytes. C0 80 decodes to 0, below the 0x80
        // that a two-byte form must reach, so it is refused.
        if (cp < MinOf[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        // Values past 16 bits become a surrogate pair. For U+1F600 the remainder is 0xF600: its
        // upper part 0x3D gives D83D and its low ten bits 0x200 give DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += extra + 1;
    }
    return true;
}

// Unlike Utf8ToUtf16 this cannot fail: a broken surrogate becomes U+FFFD and the rest of the text
// is kept.
std::string Utf16ToUtf8(std::u16string_view in) {
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        uint32_t cp = in[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            // Undoes the pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra ++i
            // steps over the second half, which would otherwise be read again as unpaired.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;  // an unpaired surrogate from Java
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            // Six bits go into each following byte: 0x20AC splits into 2, 2 and 0x2C, giving E2 82
            // AC.
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

}  // namespace engine::host

#if FOAM_HAVE_JNI

#include <jni.h>

namespace engine::host {

namespace {

// The host whose SendMessage the player class's native method feeds (one JVM, one host per process).
std::mutex s_receiverMutex;
// Not owned. Guarded by s_receiverMutex, and null while no host exists, in which case messages are
// dropped.
const JniHost* s_receiver = nullptr;

// A null Java string gives empty text. The UTF-16 units are copied and converted here because
// JNI's own UTF functions use a modified form, which writes characters past U+FFFF as two
// surrogates. The copy leaves nothing to release.
std::string JavaString(JNIEnv* env, jstring s) {
    if (!s) return {};
    const jsize n = env->GetStringLength(s);
    std::u16string text(static_cast<size_t>(n), u'\0');
    env->GetStringRegion(s, 0, n, reinterpret_cast<jchar*>(text.data()));
    return Utf16ToUtf8(text);
}

// The pending Java exception as text ("java.lang.NoSuchMethodError: Foo"), cleared.
std::string TakeException(JNIEnv* env) {
    jthrowable t = env->ExceptionOccurred();
    // Cleared before the lookups below, because JNI allows only a few functions while an exception
    // is pending.
    env->ExceptionClear();
    if (!t) return "unknown Java error";
    std::string text = "Java exception";
    jclass cls = env->FindClass("java/lang/Throwable");
    jmethodID toString = cls ? env->GetMethodID(cls, "toString", "()Ljava/lang/String;") : nullptr;
    if (toString) {
        auto s = static_cast<jstring>(env->CallObjectMethod(t, toString));
        // toString() is Java code and can throw too; the general text set above then stands.
        if (env->ExceptionCheck()) env->ExceptionClear();
        else text = JavaString(env, s);
    } else {
        env->ExceptionClear();
    }
    return text;
}

// The strings are converted before the lock is taken. Receive runs under it, so the destructor of
// the host, which needs the same lock, waits until the message has been handed over.
void JNICALL NativeSendMessage(JNIEnv* env, jclass, jstring object, jstring method, jstring text) {
    std::string o = JavaString(env, object), m = JavaString(env, method), t = JavaString(env, text);
    std::lock_guard lock(s_receiverMutex);
    if (s_receiver) s_receiver->Receive(std::move(o), std::move(m), std::move(t));
}

// Selects both the return type in the signature and the family of JNI call functions in Invoke.
enum class Result { Void, Int, String };

}  // namespace

// Holds what each call needs. It has no destructor, so the global reference in `player` must be
// deleted by whoever drops it: Create on its failure paths, otherwise ~JniHost.
struct JniHost::Impl {
    JavaVM* vm = nullptr;
    jclass player = nullptr;  // global reference
    jfieldID activityField = nullptr;
    JniHostConfig config;

    // A JNIEnv belongs to one thread, so it is asked for on each call and never stored. A thread
    // the VM does not know yet is attached first.
    JNIEnv* Env() const {
        JNIEnv* env = nullptr;
        if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) return env;
        if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK)
            throw HostCallError("cannot attach this thread to the Java VM");
        return env;
    }

    // Calls `method` with `args`; the result is written to `intOut` or `textOut` as asked.
    void Invoke(bool isStatic, std::string_view method, const HostArgs& args, Result result, int32_t* intOut,
                std::string* textOut) const {
        JNIEnv* env = Env();
        // The frame collects the local references made below, with room for one per argument and 8
        // more.
        if (env->PushLocalFrame(static_cast<jint>(args.size()) + 8) != 0) {
            env->ExceptionClear();
            throw HostCallError("out of Java local references");
        }
        // Pops the frame on every way out, the throws included, so repeated calls do not pile up
        // local references.
        struct FramePop {
            JNIEnv* env;
            ~FramePop() { env->PopLocalFrame(nullptr); }
        } pop{env};

        // Grows along with `values`, as Java finds a method by its exact signature: the arguments
        // 3 and "x" with an int result give "(ILjava/lang/String;)I".
        std::string signature = "(";
        std::vector<jvalue> values(args.size());
        for (size_t i = 0; i < args.size(); ++i) {
            if (const auto* n = std::get_if<int32_t>(&args[i])) {
                signature += "I";
                values[i].i = *n;
                continue;
            }
            std::u16string wide;
            if (!Utf8ToUtf16(std::get<std::string>(args[i]), wide))
                throw HostCallError("argument " + std::to_string(i + 1) + " of " + std::string(method) +
                                    " is not valid UTF-8 text");
            jstring s = env->NewString(reinterpret_cast<const jchar*>(wide.data()), static_cast<jsize>(wide.size()));
            if (!s) throw HostCallError(TakeException(env));
            signature += "Ljava/lang/String;";
            values[i].l = s;
        }
        signature += result == Result::Void ? ")V" : result == Result::Int ? ")I" : ")Ljava/lang/String;";
        const std::string name(method);

        jobject activity = nullptr;
        jclass cls = player;
        if (!isStatic) {
            // Read anew on each call, so the call goes to the object the field holds at that
            // moment.
            activity = env->GetStaticObjectField(player, activityField);
            if (env->ExceptionCheck()) throw HostCallError(TakeException(env));
            if (!activity) throw HostCallError(config.activityField + " of " + config.playerClass + " is null");
            // The class of the object itself, not the declared type of the field, so methods added
            // by a subclass are found.
            cls = env->GetObjectClass(activity);
        }
        jmethodID id = isStatic ? env->GetStaticMethodID(cls, name.c_str(), signature.c_str())
                                : env->GetMethodID(cls, name.c_str(), signature.c_str());
        // A missing method or a differing signature leaves a Java exception pending, which becomes
        // the error text.
        if (!id) throw HostCallError(TakeException(env));

        const jvalue* a = values.data();
        switch (result) {
            case Result::Void:
                isStatic ? env->CallStaticVoidMethodA(cls, id, a) : env->CallVoidMethodA(activity, id, a);
                break;
            case Result::Int: {
                jint v = isStatic ? env->CallStaticIntMethodA(cls, id, a) : env->CallIntMethodA(activity, id, a);
                if (intOut) *intOut = v;
                break;
            }
            case Result::String: {
                jobject v = isStatic ? env->CallStaticObjectMethodA(cls, id, a) : env->CallObjectMethodA(activity, id, a);
                // The result may be read only when nothing was thrown. A null result gives empty
                // text, the same as an empty string.
                if (!env->ExceptionCheck() && textOut) *textOut = JavaString(env, static_cast<jstring>(v));
                break;
            }
        }
        // Covers all three kinds of call. An int may already have been written by then, but the
        // throw keeps CallInt from returning it.
        if (env->ExceptionCheck()) throw HostCallError(TakeException(env));
    }
};

JniHost::JniHost(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Failures come back as nullptr with `error` set; the try block turns the exception from Env()
// into that form too.
std::unique_ptr<JniHost> JniHost::Create(void* javaVm, const JniHostConfig& config, std::string& error) {
    auto* vm = static_cast<JavaVM*>(javaVm);
    if (!vm) {
        error = "no Java VM";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->vm = vm;
    impl->config = config;
    try {
        JNIEnv* env = impl->Env();
        // FindClass uses the class loader of the calling Java code. On a thread attached from
        // native code Android offers only the system loader, which does not know the app's
        // classes.
        jclass local = env->FindClass(config.playerClass.c_str());
        if (!local) {
            error = "host player class " + config.playerClass + ": " + TakeException(env);
            return nullptr;
        }
        // A local reference is valid only on this thread and for a limited time; the global one
        // can be used by later calls from other threads.
        impl->player = static_cast<jclass>(env->NewGlobalRef(local));
        env->DeleteLocalRef(local);
        impl->activityField =
            env->GetStaticFieldID(impl->player, config.activityField.c_str(), config.activitySignature.c_str());
        if (!impl->activityField) {
            error = "host field " + config.playerClass + "." + config.activityField + ": " + TakeException(env);
            env->DeleteGlobalRef(impl->player);
            return nullptr;
        }
        JNINativeMethod native{const_cast<char*>("SendMessage"),
                               const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
                               reinterpret_cast<void*>(&NativeSendMessage)};
        if (env->RegisterNatives(impl->player, &native, 1) != 0) {
            error = "host player class " + config.playerClass + " has no native SendMessage: " + TakeException(env);
            env->DeleteGlobalRef(impl->player);
            return nullptr;
        }
    } catch (const HostCallError& e) {
        error = e.what();
        return nullptr;
    }
    std::unique_ptr<JniHost> host(new JniHost(std::move(impl)));
    // Published only when all lookups have succeeded, so a message never meets a half-built host.
    // The newest host takes the place of an earlier one.
    std::lock_guard lock(s_receiverMutex);
    s_receiver = host.get();
    return host;
}

JniHost::~JniHost() {
    {
        std::lock_guard lock(s_receiverMutex);
        // Cleared only if it still points here, as a later Create may have put another host in its
        // place.
        if (s_receiver == this) s_receiver = nullptr;
    }
    if (impl_ && impl_->player) {
        // Env() throws when the thread cannot be attached, and an exception must not leave a
        // destructor.
        try {
            impl_->Env()->DeleteGlobalRef(impl_->player);
        } catch (const HostCallError&) {
        }
    }
}

void JniHost::Call(std::string_view method, const HostArgs& args) {
    impl_->Invoke(false, method, args, Result::Void, nullptr, nullptr);
}
int32_t JniHost::CallInt(std::string_view method, const HostArgs& args) {
    int32_t v = 0;
    impl_->Invoke(false, method, args, Result::Int, &v, nullptr);
    return v;
}
std::string JniHost::CallString(std::string_view method, const HostArgs& args) {
    std::string v;
    impl_->Invoke(false, method, args, Result::String, nullptr, &v);
    return v;
}
void JniHost::CallStatic(std::string_view method, const HostArgs& args) {
    impl_->Invoke(true, method, args, Result::Void, nullptr, nullptr);
}

}  // namespace engine::host

#else  // no JNI in this build: the bridge cannot be made

namespace engine::host {

// Left empty, but it must be a complete type for unique_ptr to destroy it.
struct JniHost::Impl {};
JniHost::JniHost(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
JniHost::~JniHost() = default;
// Fails every time, so callers take the same error path as for a failed Java lookup. The methods
// below are still needed to complete the class.
std::unique_ptr<JniHost> JniHost::Create(void*, const JniHostConfig&, std::string& error) {
    error = "this build has no JNI";
    return nullptr;
}
void JniHost::Call(std::string_view method, const HostArgs&) { throw HostCallError("no JNI: " + std::string(method)); }
int32_t JniHost::CallInt(std::string_view method, const HostArgs&) { throw HostCallError("no JNI: " + std::string(method)); }
std::string JniHost::CallString(std::string_view method, const HostArgs&) {
    throw HostCallError("no JNI: " + std::string(method));
}
void JniHost::CallStatic(std::string_view method, const HostArgs&) { throw HostCallError("no JNI: " + std::string(method)); }

}  // namespace engine::host

#endif
