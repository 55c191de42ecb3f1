// engine/core/Message.h — the argument of an operation called by name.
//
// Named operations (SendMessage, scheduled calls, animation events, UI bindings, native host
// messages) take no argument or one bool, int, float, string or object argument. Conversions when the
// argument and the operation differ: int → float, int 0/1 → bool, and any argument is dropped for an
// operation that takes none; anything else is a mismatch and the call is skipped with a warning.
#pragma once

#include <string>
#include <variant>

namespace engine {

class Object;

struct MessageArg {
    std::variant<std::monostate, int, float, std::string, Object*, bool> value;

    MessageArg() = default;
    MessageArg(bool v) : value(v) {}
    MessageArg(int v) : value(v) {}
    MessageArg(float v) : value(v) {}
    MessageArg(double v) : value(static_cast<float>(v)) {}
    MessageArg(std::string v) : value(std::move(v)) {}
    MessageArg(const char* v) : value(std::string(v)) {}
    MessageArg(Object* v) : value(v) {}

    bool empty() const { return value.index() == 0; }
};

}  // namespace engine
