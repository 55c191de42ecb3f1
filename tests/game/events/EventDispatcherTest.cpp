/*
 * Exercises the event bus that each world owns: handlers are registered under an event identifier,
 * and a post calls them in order. Listener components append a label to a log shared through the
 * fixture, so one vector comparison proves both who was called and in what order. The dispatcher
 * is created by the first lookup or post, which is why checks that it does not exist yet come
 * before any use of it. The later tests change the registrations, listeners or dispatcher during
 * or between posts to fix what a delivery may still reach.
 */
#include "game/events/EventDispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "game/events/EventDispatcherExtension.h"

using Framework::EventDispatcher;
using Framework::EventDispatcherExtension;
using Framework::EventHandler;
using Framework::EventID;
using Framework::EventParam;

namespace {

// Records its calls in a log shared by the test.
class Listener final : public engine::Behaviour {
public:
    // Not owned. It is null until MakeListener sets it, and the handlers use it unchecked, so a
    // listener must get its log before the first post.
    std::vector<std::string>* log = nullptr;
    std::string label;
    std::vector<int> received;

    void OnRed() { log->push_back(label + ".OnRed"); }
    void OnGreen() { log->push_back(label + ".OnGreen"); }
    void OnParam(const EventParam& p) {
        log->push_back(label + ".OnParam");
        // A post without a parameter arrives as an empty value and is recorded as -1. Any content
        // other than an int would make the cast throw.
        received.push_back(p.has_value() ? std::any_cast<int>(p) : -1);
    }
    // Removes its own registration while being called.
    void RemoveSelf() {
        log->push_back(label + ".RemoveSelf");
        // The handler is built anew here; it matches the registered one because equality looks at
        // target and method, not at identity.
        EventDispatcher::Instance(world()).RemoveListener(EventID::Red, {this, &Listener::RemoveSelf});
    }
    // Registers OnRed during the post.
    void AddOther() {
        log->push_back(label + ".AddOther");
        // Each call adds one more registration, so repeated posts make the list grow.
        EventDispatcher::Instance(world()).RegisterListener(EventID::Red, {this, &Listener::OnRed});
    }
};

class EventDispatcherTest : public ::testing::Test {
protected:
    // The label doubles as the object's name and as the prefix of its log entries.
    Listener& MakeListener(const std::string& label) {
        auto& l = world.CreateGameObject(label).AddComponent<Listener>();
        l.log = &log;
        l.label = label;
        return l;
    }
    // Looks the dispatcher up on each call and creates it when there is none, so calling this
    // before a HasInstance check would change the answer.
    EventDispatcher& bus() { return EventDispatcher::Instance(world); }

    engine::World world;
    std::vector<std::string> log;
};

TEST_F(EventDispatcherTest, PostWithoutListenersCreatesTheSingletonAndCallsNothing) {
    EXPECT_FALSE(EventDispatcher::HasInstance(world));
    EXPECT_EQ(world.Find("Singleton - EventDispatcher"), nullptr);
    Listener& sender = MakeListener("sender");
    // Posting through the extension finds the world from the sender, and is enough to create the
    // dispatcher.
    EventDispatcherExtension::PostEvent(sender, EventID::Game1);
    EXPECT_TRUE(EventDispatcher::HasInstance(world));
    engine::GameObject* holder = world.Find("Singleton - EventDispatcher");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->GetComponent<EventDispatcher>(), &bus());
    // A post to an identifier nobody listens to must not leave an empty entry behind.
    EXPECT_FALSE(bus().HasEntry(EventID::Game1));
    EXPECT_TRUE(log.empty());
}

TEST_F(EventDispatcherTest, HandlersAreEqualByTargetAndMethod) {
    Listener& a = MakeListener("a");
    Listener& b = MakeListener("b");
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_TRUE((EventHandler{&a, &Listener::OnRed} == EventHandler{&a, &Listener::OnRed}));
    EXPECT_FALSE((EventHandler{&a, &Listener::OnRed} == EventHandler{&a, &Listener::OnGreen}));
    EXPECT_FALSE((EventHandler{&a, &Listener::OnRed} == EventHandler{&b, &Listener::OnRed}));
    // The two methods have different signatures, so the comparison has to cope with both handler
    // forms and not only with different names.
    EXPECT_FALSE((EventHandler{&a, &Listener::OnRed} == EventHandler{&a, &Listener::OnParam}));
}

TEST_F(EventDispatcherTest, DeliversInRegistrationOrderAndRemovesTheLastEqualHandler) {
    Listener& a = MakeListener("a");
    Listener& b = MakeListener("b");
    bus().RegisterListener(EventID::Red, {&a, &Listener::OnRed});
    bus().RegisterListener(EventID::Red, {&b, &Listener::OnRed});
    // The same handler may be registered twice and is then called twice per post; duplicates are
    // not merged.
    bus().RegisterListener(EventID::Red, {&a, &Listener::OnRed});
    bus().RegisterListener(EventID::Green, {&b, &Listener::OnGreen});
    bus().PostEvent(EventID::Red);
    EXPECT_EQ(log, (std::vector<std::string>{"a.OnRed", "b.OnRed", "a.OnRed"}));

    // The later of a's two registrations goes; a fresh handler is enough to name it.
    log.clear();
    bus().RemoveListener(EventID::Red, {&a, &Listener::OnRed});
    bus().PostEvent(EventID::Red);
    // Removing the first match instead would leave b before a, so this order shows that the search
    // runs from the end.
    EXPECT_EQ(log, (std::vector<std::string>{"a.OnRed", "b.OnRed"}));

    // Removing what was never registered, or from an identifier without entry, is ignored.
    bus().RemoveListener(EventID::Red, {&b, &Listener::OnGreen});
    bus().RemoveListener(EventID::Answer, {&a, &Listener::OnRed});
    // Both remaining handlers are still there: b is registered for OnRed, and asking to remove its
    // OnGreen must not take that one.
    EXPECT_EQ(bus().ListenerCount(EventID::Red), 2u);
    EXPECT_FALSE(bus().HasEntry(EventID::Answer));
}

TEST_F(EventDispatcherTest, EmptiedEntryStaysUntilTheNextPostDropsIt) {
    Listener& a = MakeListener("a");
    bus().RegisterListener(EventID::Result, {&a, &Listener::OnRed});
    bus().RemoveListener(EventID::Result, {&a, &Listener::OnRed});
    // Removal empties the list but keeps the entry; only a post cleans it up.
    EXPECT_TRUE(bus().HasEntry(EventID::Result));
    bus().PostEvent(EventID::Result);
    EXPECT_FALSE(bus().HasEntry(EventID::Result));
    EXPECT_TRUE(log.empty());

    // Registering after the entry was dropped creates it again, and delivery works as before.
    bus().RegisterListener(EventID::Result, {&a, &Listener::OnRed});
    bus().PostEvent(EventID::Result);
    EXPECT_EQ(log, (std::vector<std::string>{"a.OnRed"}));
}

TEST_F(EventDispatcherTest, PassesTheParameter) {
    Listener& a = MakeListener("a");
    bus().RegisterListener(EventID::ReChoose, {&a, &Listener::OnParam});
    EventDispatcherExtension::PostEvent(a, EventID::ReChoose, EventParam{32});
    EventDispatcherExtension::PostEvent(a, EventID::ReChoose);
    EXPECT_EQ(a.received, (std::vector<int>{32, -1}));
}

TEST_F(EventDispatcherTest, DeliveryUsesTheListAsItStoodWhenThePostBegan) {
    Listener& a = MakeListener("a");
    Listener& b = MakeListener("b");
    bus().RegisterListener(EventID::Red, {&a, &Listener::RemoveSelf});
    bus().RegisterListener(EventID::Red, {&b, &Listener::AddOther});
    bus().PostEvent(EventID::Red);
    // The first post walks the two handlers it started with. Meanwhile the live list loses
    // a.RemoveSelf and gains b.OnRed, yet b is not skipped and OnRed is not called.
    EXPECT_EQ(log, (std::vector<std::string>{"a.RemoveSelf", "b.AddOther"}));

    log.clear();
    bus().PostEvent(EventID::Red);
    // Now the list is AddOther, OnRed. AddOther appends a second OnRed during this post, which
    // again has to wait for the next one, so OnRed is logged once.
    EXPECT_EQ(log, (std::vector<std::string>{"b.AddOther", "b.OnRed"}));
}

TEST_F(EventDispatcherTest, DestroyedListenerIsNeverCalled) {
    Listener& a = MakeListener("a");
    Listener& gone = MakeListener("gone");
    bus().RegisterListener(EventID::ReChoose, {&gone, &Listener::OnParam});
    bus().RegisterListener(EventID::ReChoose, {&a, &Listener::OnParam});
    bus().RegisterListener(EventID::Answer, {&gone, &Listener::OnRed});
    // The listener goes without removing its registrations, so the dispatcher has to notice the
    // dead target by itself.
    world.DestroyImmediate(&gone.gameObject());

    bus().PostEvent(EventID::ReChoose, EventParam{7});
    EXPECT_EQ(log, (std::vector<std::string>{"a.OnParam"}));
    // Only dead registrations left: treated as an empty list.
    bus().PostEvent(EventID::Answer);
    EXPECT_FALSE(bus().HasEntry(EventID::Answer));
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(EventDispatcherTest, ListenerDestroyedDuringAPostIsSkipped) {
    struct Killer final : engine::Behaviour {
        engine::GameObject* victim = nullptr;
        void Kill() { world().DestroyImmediate(victim); }
    };
    auto& killer = world.CreateGameObject("killer").AddComponent<Killer>();
    Listener& victim = MakeListener("victim");
    killer.victim = &victim.gameObject();
    // The killer must be registered first; with the victim ahead of it, OnRed would run before the
    // destruction and the test would prove nothing.
    bus().RegisterListener(EventID::Red, {&killer, &Killer::Kill});
    bus().RegisterListener(EventID::Red, {&victim, &Listener::OnRed});
    bus().PostEvent(EventID::Red);
    // The victim was alive when the post began, so target liveness has to be checked right before
    // each call, not once at the start.
    EXPECT_TRUE(log.empty());
}

TEST_F(EventDispatcherTest, SecondDispatcherDestroysItsOwnObject) {
    Listener& a = MakeListener("a");
    EventDispatcher& first = bus();
    first.RegisterListener(EventID::Red, {&a, &Listener::OnRed});
    engine::GameObject& extra = world.CreateGameObject("Extra");
    extra.AddComponent<EventDispatcher>();
    // A frame has to pass before the surplus dispatcher and its object are gone.
    world.Step(1.0f / 60);
    EXPECT_EQ(world.Find("Extra"), nullptr);
    // The older dispatcher stays in charge and keeps its registrations, as the following post
    // shows.
    EXPECT_EQ(&bus(), &first);
    bus().PostEvent(EventID::Red);
    EXPECT_EQ(log, (std::vector<std::string>{"a.OnRed"}));
}

TEST_F(EventDispatcherTest, DestroyingTheDispatcherDiscardsEveryRegistration) {
    Listener& a = MakeListener("a");
    bus().RegisterListener(EventID::Red, {&a, &Listener::OnRed});
    world.DestroyImmediate(&bus().gameObject());
    EXPECT_FALSE(EventDispatcher::HasInstance(world));

    // The lookup makes a new dispatcher after the old one was destroyed; the listener still lives
    // but would have to register again.
    EventDispatcher& fresh = bus();
    EXPECT_FALSE(fresh.HasEntry(EventID::Red));
    fresh.PostEvent(EventID::Red);
    EXPECT_TRUE(log.empty());
}

TEST_F(EventDispatcherTest, WorldsKeepTheirOwnDispatcher) {
    engine::World other;
    Listener& a = MakeListener("a");
    bus().RegisterListener(EventID::Red, {&a, &Listener::OnRed});
    // Creating a dispatcher in one world must not make it visible in another.
    EXPECT_FALSE(EventDispatcher::HasInstance(other));
    EventDispatcher& otherBus = EventDispatcher::Instance(other);
    EXPECT_NE(&otherBus, &bus());
    otherBus.PostEvent(EventID::Red);
    EXPECT_TRUE(log.empty());
    bus().PostEvent(EventID::Red);
    EXPECT_EQ(log.size(), 1u);
}

}  // namespace
