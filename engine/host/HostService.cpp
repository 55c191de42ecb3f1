#include "engine/host/HostService.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine::host {

namespace {

// Stands in while no host is installed: every call fails the way a missing host method would.
class MissingHost final : public NativeHost {
public:
    void Call(std::string_view method, const HostArgs&) override { Fail(method); }
    int32_t CallInt(std::string_view method, const HostArgs&) override { Fail(method); }
    std::string CallString(std::string_view method, const HostArgs&) override { Fail(method); }
    void CallStatic(std::string_view method, const HostArgs&) override { Fail(method); }

private:
    // Because this is marked as never returning, CallInt and CallString need no return value.
    [[noreturn]] static void Fail(std::string_view method) {
        throw HostCallError("no native host to call " + std::string(method));
    }
};

// Host texts end up in warnings; keep those lines short and on one line.
std::string Excerpt(const std::string& text) {
    constexpr size_t Limit = 80;
    std::string out = text.substr(0, Limit);
    // The cast matters where char is signed: bytes of UTF-8 text from 0x80 up would be negative
    // and be blanked as control characters.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    if (text.size() > Limit) out += "…";
    return out;
}

}  // namespace

HostService::HostService(World& world) : world_(world), missing_(std::make_unique<MissingHost>()) {}

// The sink captures this service, so the host must let go of it before the members are destroyed.
HostService::~HostService() {
    if (host_) host_->SetMessageSink({});
}

HostService& HostService::Of(World& world) {
    if (auto* s = world.GetService<HostService>()) return *s;
    return world.AddService(std::make_unique<HostService>(world));
}

// The old host loses its sink before it is destroyed, so it cannot post while it is going away.
void HostService::SetHost(std::unique_ptr<NativeHost> host) {
    if (host_) host_->SetMessageSink({});
    host_ = std::move(host);
    if (host_) {
        host_->SetMessageSink([this](std::string object, std::string method, std::string text) {
            Post(std::move(object), std::move(method), std::move(text));
        });
    }
}

// Never null, so callers need no check. The reference to an installed host ends with the next
// SetHost.
NativeHost& HostService::host() { return host_ ? *host_ : *missing_; }

void HostService::AllowReceiver(const std::string& object, const std::string& method) {
    std::lock_guard lock(mutex_);
    allowed_.emplace(object, method);
}

bool HostService::IsAllowedReceiver(const std::string& object, const std::string& method) const {
    std::lock_guard lock(mutex_);
    return allowed_.count({object, method}) > 0;
}

// One lock spans the checks and the push, so two threads cannot both take the last place in the
// queue. The receiver check comes first; names that fail it can be any text, which is why only
// they are shortened for the log.
bool HostService::Post(std::string object, std::string method, std::string text) {
    std::lock_guard lock(mutex_);
    if (!allowed_.count({object, method})) {
        LogWarning("host message to \"{}\".{} dropped: not a receiver the game accepts host messages on",
                   Excerpt(object), Excerpt(method));
        return false;
    }
    // The limit itself is allowed: 65536 bytes pass, 65537 are dropped.
    if (text.size() > MaxMessageBytes) {
        LogWarning("host message to \"{}\".{} dropped: {} bytes, more than the {} a message may have", object,
                   method, text.size(), MaxMessageBytes);
        return false;
    }
    if (queue_.size() >= MaxQueuedMessages) {
        LogWarning("host message to \"{}\".{} dropped: {} messages already wait for the next frame", object,
                   method, queue_.size());
        return false;
    }
    queue_.push_back({std::move(object), std::move(method), std::move(text)});
    return true;
}

size_t HostService::queuedMessages() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void HostService::DeliverMessages() {
    std::vector<Message> batch;
    {
        std::lock_guard lock(mutex_);
        // Swapping empties the queue and frees the lock before any game code runs. A receiver may
        // thus call Post without deadlock, and its message waits for the next delivery.
        batch.swap(queue_);
    }
    for (Message& m : batch) {
        // By name only: a name holding '/' would otherwise be read as a path.
        GameObject* target = m.object.find('/') == std::string::npos ? world_.Find(m.object) : nullptr;
        if (!target) {
            LogWarning("host message to \"{}\".{} (\"{}\") dropped: no active object of that name", m.object,
                       m.method, Excerpt(m.text));
            continue;
        }
        if (target->SendMessage(m.method, MessageArg(std::move(m.text))) == 0)
            LogWarning("host message to \"{}\".{} reached no component with that operation", m.object, m.method);
    }
}

void HostService::FrameBegin(World& world) {
    // The host is updated first, so a message it posts during Update is delivered in this same
    // frame.
    if (host_) host_->Update(world.time().unscaledDeltaTime);
    DeliverMessages();
}

}  // namespace engine::host
