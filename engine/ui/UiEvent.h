// engine/ui/UiEvent.h — UI events (a button's click, a slider's value change) with listeners added in
// code and persistent calls bound in scene files.
//
// A persistent call names a target and an operation registered with FOAM_METHODS. In a scene file:
//
//     "onClick": [ {"target": "@/UIManager", "operation": "HideTipText"},
//                  {"target": "@/Canvas/Shop#ShopPanel", "operation": "Open", "arg": 2} ]
//     "onValueChanged": [ {"target": "@/Player#ControlPlayer", "operation": "OnSliderValueChanged",
//                          "pass": "sender"} ]
//
// "target" is an object (every component that has the operation receives it, as SendMessage) or
// one component ("#Type"). The argument is either "arg" (a number: integers as int, or long beyond an
// int's range, others as double; [x, y, z] as a Vector3; a string) or
// "pass": "value" (the event's value: a slider's float, a toggle's 0/1) or "sender" (the UI component
// raising the event, as an object argument); neither means no argument.
//
// Invoke calls the persistent calls first, then the code listeners, each in the order added.
// RemoveAllListeners removes code listeners only. Copies (Instantiate) keep the persistent calls and
// drop code listeners.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Message.h"
#include "engine/core/Object.h"
#include "engine/core/Reflect.h"

namespace engine {

struct UiCall {
    enum class Pass : uint8_t { Static, Value, Sender };
    Ref<Object> target;    // a GameObject or a Component
    std::string operation;
    Pass pass = Pass::Static;
    MessageArg arg;        // used when pass is Static; empty: no argument

    // Calls it; `value` is the event's value (empty for events without one). A target that no longer
    // exists or lacks the operation is skipped with a warning.
    void Invoke(Object* sender, const MessageArg& value) const;
};

template <typename... Args>
class UiEvent {
    static_assert(sizeof...(Args) <= 1, "UI events carry at most one value");

public:
    UiEvent() = default;
    UiEvent(const UiEvent& o) : persistentCalls(o.persistentCalls) {}
    UiEvent& operator=(const UiEvent& o) {
        persistentCalls = o.persistentCalls;
        return *this;
    }

    ListenerId AddListener(std::function<void(Args...)> fn, const void* owner = nullptr) {
        return listeners_.AddListener(std::move(fn), owner);
    }
    void RemoveListener(ListenerId id) { listeners_.RemoveListener(id); }
    void RemoveListenersOf(const void* owner) { listeners_.RemoveListenersOf(owner); }
    void RemoveAllListeners() { listeners_.RemoveAllListeners(); }
    size_t listenerCount() const { return listeners_.listenerCount(); }

    // `sender` is the component raising the event (passed to calls bound with "pass": "sender").
    void Invoke(Object* sender, Args... args) {
        if (!persistentCalls.empty()) {
            MessageArg value = ToArg(args...);
            // A copy: a call may rebind the event it was called from.
            std::vector<UiCall> calls = persistentCalls;
            for (const UiCall& c : calls) c.Invoke(sender, value);
        }
        listeners_.Invoke(args...);
    }

    std::vector<UiCall> persistentCalls;

private:
    static MessageArg ToArg() { return {}; }
    static MessageArg ToArg(float v) { return MessageArg(v); }
    static MessageArg ToArg(int v) { return MessageArg(v); }
    static MessageArg ToArg(bool v) { return MessageArg(v ? 1 : 0); }
    Event<Args...> listeners_;
};

template <>
struct FieldTraits<UiCall> {
    static bool Read(UiCall& v, const Json& j, ReadContext& ctx);
    static Json Write(const UiCall& v, WriteContext& ctx);
    static void Remap(UiCall& v, const RemapTable& table) { FieldTraits<Ref<Object>>::Remap(v.target, table); }
};

// A UI event reads and writes as the list of its persistent calls.
template <typename... Args>
struct FieldTraits<UiEvent<Args...>> {
    static bool Read(UiEvent<Args...>& v, const Json& j, ReadContext& ctx) {
        return FieldTraits<std::vector<UiCall>>::Read(v.persistentCalls, j, ctx);
    }
    static Json Write(const UiEvent<Args...>& v, WriteContext& ctx) {
        return FieldTraits<std::vector<UiCall>>::Write(v.persistentCalls, ctx);
    }
    static void Remap(UiEvent<Args...>& v, const RemapTable& table) {
        FieldTraits<std::vector<UiCall>>::Remap(v.persistentCalls, table);
    }
};

}  // namespace engine
