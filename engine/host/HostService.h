// engine/host/HostService.h — the world's native host and the queue of its messages.
//
// The host (NativeHost) is installed by the app: the development host on desktop, the JNI bridge on
// Android; a world without one answers every call with HostCallError("no native host"). Messages
// from the host are queued from any thread and delivered on the main thread at the start of the next
// frame, by calling the named operation on every component of the active object of that name.
//
// Only receivers the game declared with AllowReceiver are reachable: the host cannot call an
// arbitrary operation of an arbitrary object. A message to any other receiver, one that is too long,
// or one whose object is missing is dropped with a warning naming the object and method.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/World.h"
#include "engine/host/NativeHost.h"

namespace engine::host {

class HostService final : public WorldService {
public:
    static constexpr size_t MaxMessageBytes = 64 * 1024;  // longer texts are dropped
    static constexpr size_t MaxQueuedMessages = 1024;     // more than this between two frames are dropped

    explicit HostService(World& world);
    ~HostService() override;

    // The world's host service, created on first use (without a host).
    static HostService& Of(World& world);

    // Installs the host (replacing the one before; nullptr removes it).
    void SetHost(std::unique_ptr<NativeHost> host);
    // The installed host, or a stand-in whose calls all throw HostCallError.
    NativeHost& host();
    bool hasHost() const { return host_ != nullptr; }

    // Lets the host address `method` of the object named `object`.
    void AllowReceiver(const std::string& object, const std::string& method);
    bool IsAllowedReceiver(const std::string& object, const std::string& method) const;

    // Queues a message (any thread). False, with a warning, when it is refused at once (too long,
    // queue full, not an allowed receiver).
    bool Post(std::string object, std::string method, std::string text);
    size_t queuedMessages() const;

    // Delivers the queued messages (main thread); also called by the frame.
    void DeliverMessages();

    void FrameBegin(World& world) override;
    int order() const override { return -50; }  // after input, before the rest of the frame

private:
    struct Message {
        std::string object;
        std::string method;
        std::string text;
    };

    World& world_;
    std::unique_ptr<NativeHost> host_;
    std::unique_ptr<NativeHost> missing_;  // answers for an absent host
    mutable std::mutex mutex_;             // guards queue_ and allowed_
    std::vector<Message> queue_;
    std::set<std::pair<std::string, std::string>> allowed_;
};

}  // namespace engine::host
