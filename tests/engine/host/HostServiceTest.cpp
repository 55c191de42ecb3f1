// Host messages reach only the receivers the game declared, on the main thread, at the next frame.
#include "engine/host/HostService.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"

namespace {

// Collects delivered texts in order. Other marks its texts with a prefix, so a message sent to the
// wrong method would show in the list.
class HostInbox final : public engine::Behaviour {
public:
    void Receiver(std::string text) { received.push_back(std::move(text)); }
    void Other(std::string text) { received.push_back("other:" + text); }
    std::vector<std::string> received;
};

}  // namespace

// Messages name their method as text, so both methods are registered here. Being registered is not
// enough: the host service also needs AllowReceiver.
FOAM_REFLECT(HostInbox)
FOAM_METHODS(HostInbox, Receiver, Other)

TEST(HostServiceTest, MessagesGoToAllowedReceiversAtTheNextFrame) {
    engine::World w;
    engine::CaptureLogSink log;
    engine::ScopedLogSink scoped(log);
    HostInbox& inbox = w.CreateGameObject("AutoAdSettings").AddComponent<HostInbox>();
    auto& host = engine::host::HostService::Of(w);
    host.AllowReceiver("AutoAdSettings", "Receiver");

    EXPECT_TRUE(host.Post("AutoAdSettings", "Receiver", "SetPlatform Oppo"));
    EXPECT_TRUE(inbox.received.empty()) << "nothing is delivered inside Post";
    // Sent from another thread, as the phone's UI thread does.
    std::thread([&] { host.Post("AutoAdSettings", "Receiver", "Reward True"); }).join();
    // The other thread has been joined, so its message is already queued behind the first. The
    // three posts here are refused at once with false.
    EXPECT_FALSE(host.Post("AutoAdSettings", "Other", "x")) << "method not declared";
    EXPECT_FALSE(host.Post("/AutoAdSettings", "Receiver", "x")) << "paths are not names";
    // One byte over the limit.
    EXPECT_FALSE(host.Post("AutoAdSettings", "Receiver", std::string(engine::host::HostService::MaxMessageBytes + 1, 'a')));
    w.Step(1.0f / 60);
    // Messages arrive in the order they were posted, whichever thread sent them.
    EXPECT_EQ(inbox.received, (std::vector<std::string>{"SetPlatform Oppo", "Reward True"}));
    // One warning for each of the three refused posts.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 3u);
    EXPECT_TRUE(log.Contains("not a receiver the game accepts"));

    // A receiver whose object is gone (or inactive) drops the message with a warning, no crash.
    host.AllowReceiver("Game Framework", "Receiver");
    // Post checks the allowed names and not whether the object exists, so this is accepted. The
    // missing object comes to light at delivery, in the next frame.
    EXPECT_TRUE(host.Post("Game Framework", "Receiver", "id"));
    w.Step(1.0f / 60);
    EXPECT_TRUE(log.Contains("host message to \"Game Framework\".Receiver (\"id\") dropped: no active object"));
    // A dropped message leaves the queue and is not tried again.
    EXPECT_EQ(host.queuedMessages(), 0u);
}

TEST(HostServiceTest, WithoutAHostEveryCallFails) {
    engine::World w;
    auto& service = engine::host::HostService::Of(w);
    EXPECT_FALSE(service.hasHost());
    // host() can be called even without a host: it returns something whose calls throw, so callers
    // handle one kind of error and need no null check.
    EXPECT_THROW(service.host().Call("ShowInterstitialAd", {}), engine::host::HostCallError);
    EXPECT_THROW(service.host().CallInt("AllowQuarnQuit", {}), engine::host::HostCallError);
    EXPECT_THROW(service.host().CallString("GetAppType", {}), engine::host::HostCallError);
}
