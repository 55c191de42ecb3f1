/*
 * Checks UI events whose calls come from scene data: a binding names a target object, an operation
 * and optionally an argument. Reading a binding only queues its target reference, so a test must
 * call Resolve on the read context before it fires the event. The operations then append to the
 * log of a receiver component, which shows what ran, in which order and with which argument.
 * Malformed bindings are expected to fail during reading, with an error that starts with the place
 * in the data.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiEvent.h"
#include "UiTestScene.h"

namespace engine::test {

// A scene component with operations a UI event can be bound to.
class UiTarget final : public Behaviour {
public:
    void Hit() { log.push_back("Hit"); }
    void Count(int n) { log.push_back("Count " + std::to_string(n)); }
    void Volume(float v) { log.push_back("Volume " + std::to_string(static_cast<int>(v * 100))); }
    // The cast drops the fraction, so a slider at 7.5 logs "Slider 7".
    void OnSliderValueChanged(Slider* slider) {
        log.push_back(slider ? "Slider " + std::to_string(static_cast<int>(slider->value)) : "Slider none");
    }
    std::vector<std::string> log;
};

}  // namespace engine::test

// Registration lets bindings find the operations by name and lets "#UiTarget" find the type. The
// macros stand outside the namespaces, hence the qualified names.
FOAM_REFLECT(engine::test::UiTarget)
FOAM_METHODS(engine::test::UiTarget, Hit, Count, Volume, OnSliderValueChanged)

namespace engine::test {
namespace {

// Reads fields the way a scene file does; references resolve to "@/Root[#Type]" objects of the world.
class TestReadContext final : public ReadContext {
public:
    explicit TestReadContext(World& w) : world_(w) {}
    void Error(const std::string& message) override { errors.push_back(path + ": " + message); }
    // The reference is kept with its setter until Resolve, so data can be read before its targets
    // are looked up.
    void DeferReference(const std::string& ref, std::function<bool(Object*)> assign) override {
        pending_.push_back({ref, std::move(assign)});
    }
    std::shared_ptr<void> LoadAsset(std::type_index, const std::string&) override { return nullptr; }
    World* world() override { return &world_; }
    void Resolve() {
        for (auto& [ref, assign] : pending_) {
            // "@/Receiver#UiTarget" splits into the path "/Receiver" and the type "UiTarget".
            // Without a '#' the type stays empty and the GameObject itself is the target.
            std::string p = ref.substr(1), type;
            if (auto hash = p.find('#'); hash != std::string::npos) {
                type = p.substr(hash + 1);
                p = p.substr(0, hash);
            }
            GameObject* go = world_.Find(p);
            Object* target = go;
            if (go && !type.empty()) {
                // Cleared first, so that an object lacking the wanted component is reported as
                // unresolved instead of being bound itself.
                target = nullptr;
                const TypeInfo* want = TypeRegistry::instance().Find(type);
                for (auto& c : go->components())
                    if (want && c->typeInfo() == want) target = c.get();
            }
            // A setter that returns false, having refused the object, counts as unresolved too.
            if (!target || !assign(target)) errors.push_back("unresolved " + ref);
        }
        pending_.clear();
    }
    std::vector<std::string> errors;

private:
    World& world_;
    std::vector<std::pair<std::string, std::function<bool(Object*)>>> pending_;
};

class UiEventTest : public UiScene {
protected:
    // The base class has already built the world here, so the reference can be bound in the
    // initialiser list.
    UiEventTest() : receiver(world.CreateGameObject("Receiver").AddComponent<UiTarget>()) {}
    UiTarget& receiver;
};

TEST_F(UiEventTest, SceneBindingsCallOperationsPersistentFirst) {
    GameObject& go = Rectangle("Size", {640, 360}, {200, 20});
    auto& slider = go.AddComponent<Slider>();
    // The range has to reach past 7.5, or SetValue would clamp it and change the logged numbers.
    slider.maxValue = 10;
    TestReadContext ctx(world);
    ctx.path = "objects[0].components[1].onValueChanged";
    Json j = Json::parse(R"([
        {"target": "@/Receiver", "operation": "Hit"},
        {"target": "@/Receiver#UiTarget", "operation": "Count", "arg": 3},
        {"target": "@/Receiver", "operation": "Volume", "pass": "value"},
        {"target": "@/Receiver#UiTarget", "operation": "OnSliderValueChanged", "pass": "sender"}
    ])");
    ASSERT_TRUE(FieldTraits<UiEvent<float>>::Read(slider.onValueChanged, j, ctx));
    ctx.Resolve();
    ASSERT_TRUE(ctx.errors.empty()) << ctx.errors[0];
    slider.onValueChanged.AddListener([&](float) { receiver.log.push_back("code"); });

    slider.SetValue(7.5f);
    // "arg" sends its fixed 3 whatever the slider's value is, while "pass": "value" sends 7.5,
    // logged as 7.5 × 100 = 750. The listener added in code runs after the scene's calls.
    EXPECT_EQ(receiver.log, (std::vector<std::string>{"Hit", "Count 3", "Volume 750", "Slider 7", "code"}));

    // RemoveAllListeners drops code listeners; the scene's calls stay.
    receiver.log.clear();
    slider.onValueChanged.RemoveAllListeners();
    slider.SetValue(2);
    EXPECT_EQ(receiver.log.size(), 4u);
}

TEST_F(UiEventTest, ButtonBindingReachesItsTargetThroughAClick) {
    GameObject& go = Rectangle("Play", {100, 100}, {80, 40});
    auto& button = go.AddComponent<Button>();
    UiCall call;
    call.target = &receiver.gameObject();
    call.operation = "Hit";
    button.onClick.persistentCalls.push_back(call);
    int code = 0;
    // The id is needed to remove this one listener between the taps, so code ends at 1 while the
    // persistent call runs twice.
    ListenerId id = button.onClick.AddListener([&] { ++code; });
    Tap(0, {100, 100});
    button.onClick.RemoveListener(id);
    Tap(0, {100, 100});
    EXPECT_EQ(receiver.log, (std::vector<std::string>{"Hit", "Hit"}));
    EXPECT_EQ(code, 1);

    // A target destroyed since loading is skipped with a warning, not a crash.
    CaptureLogSink sink;
    ScopedLogSink scoped(sink);
    // This destroys the component behind receiver as well, so its log must not be read from here
    // on.
    world.DestroyImmediate(&receiver.gameObject());
    button.Press();
    EXPECT_TRUE(sink.Contains("no longer exists"));
}

TEST_F(UiEventTest, BadBindingsNameThePlaceAndTheProblem) {
    struct Case {
        const char* json;
        const char* error;
    };
    for (Case c : {Case{R"({"operation": "Hit"})", "needs a target"},
                   Case{R"({"target": "@/Receiver"})", "needs an operation"},
                   Case{R"({"target": "@/Receiver", "operation": "Hit", "when": 1})", "unknown key"},
                   Case{R"({"target": "@/Receiver", "operation": "Hit", "arg": 1, "pass": "value"})", "not both"},
                   Case{R"({"target": "@/Receiver", "operation": "Hit", "pass": "self"})", "\"value\" or \"sender\""},
                   Case{R"({"target": "@/Receiver", "operation": "Hit", "arg": [1]})", "a number or a string"},
                   Case{R"("Hit")", "expected a UI call"}}) {
        // A fresh context per case makes errors[0] the first error of that case alone.
        TestReadContext ctx(world);
        ctx.path = "onClick[0]";
        UiCall call;
        EXPECT_FALSE(FieldTraits<UiCall>::Read(call, Json::parse(c.json), ctx)) << c.json;
        ASSERT_FALSE(ctx.errors.empty()) << c.json;
        EXPECT_NE(ctx.errors[0].find(c.error), std::string::npos) << ctx.errors[0];
        // rfind with position 0 can match only at the very start, so this tests for a prefix.
        EXPECT_EQ(ctx.errors[0].rfind("onClick[0]", 0), 0u) << ctx.errors[0];
    }
}

}  // namespace
}  // namespace engine::test
