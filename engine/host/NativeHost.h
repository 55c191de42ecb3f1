// engine/host/NativeHost.h — the native host the game runs inside (the Android activity on phones, a
// development stand-in on desktop).
//
// Owns: the calling convention between the game and its host. The game calls the host by method name
// with text and 32-bit integer arguments and reads a typed result; a call the host cannot serve (no
// such method, a host-side error, no host at all) throws HostCallError, which the caller turns into
// its own log line and a failed result. The host speaks back with text messages to a named scene
// object's method; those go through HostService, which queues them onto the main thread.
//
// Promises: calls are made on the main thread; messages may be sent by the host from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine::host {

// One argument of a host call: a text or a 32-bit integer.
using HostArg = std::variant<std::string, int32_t>;
using HostArgs = std::vector<HostArg>;

// The argument as the game's logs show it ("12", "abc").
std::string HostArgText(const HostArg& arg);

// A call the host could not serve; what() is the host's own message.
class HostCallError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class NativeHost {
public:
    // Where the host's messages go: object name, method name, one text argument.
    using MessageSink = std::function<void(std::string object, std::string method, std::string text)>;

    virtual ~NativeHost() = default;

    // Instance methods of the host, by name. Each throws HostCallError when the call fails.
    virtual void Call(std::string_view method, const HostArgs& args) = 0;
    virtual int32_t CallInt(std::string_view method, const HostArgs& args) = 0;
    virtual std::string CallString(std::string_view method, const HostArgs& args) = 0;
    // A static method of the host's class.
    virtual void CallStatic(std::string_view method, const HostArgs& args) = 0;

    // Set by HostService when the host is installed; the host sends its messages through it.
    void SetMessageSink(MessageSink sink) { sink_ = std::move(sink); }
    // Once per frame on the main thread, with the unscaled frame time (seconds).
    virtual void Update(float /*unscaledDeltaTime*/) {}

protected:
    void Send(std::string object, std::string method, std::string text) const {
        if (sink_) sink_(std::move(object), std::move(method), std::move(text));
    }

private:
    MessageSink sink_;
};

}  // namespace engine::host
