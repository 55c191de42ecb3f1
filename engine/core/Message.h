// engine/core/Message.h — the argument of an operation called by name.
//
// Named operations (SendMessage, scheduled calls, animation events, UI bindings, native host
// messages) take no argument or one bool, int, long (64-bit), float, double, Vector3, string or object
// argument. Conversions when the argument and the operation differ, all without loss of range:
//   int → long, float, double;  long → int (when it fits), float, double;  float ↔ double (a double
//   must fit a float's range);  int 0/1 → bool;  any argument is dropped for an operation that takes none.
// Anything else (a value out of the parameter's range included) is a mismatch: the call is skipped with
// a warning naming the operation, never narrowed silently.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "engine/core/Math.h"

namespace engine {

class Object;

struct MessageArg {
    std::variant<std::monostate, int, float, std::string, Object*, bool, double, int64_t, Vector3> value;

    MessageArg() = default;
    MessageArg(bool v) : value(v) {}
    MessageArg(int v) : value(v) {}
    MessageArg(long v) : value(static_cast<int64_t>(v)) {}
    MessageArg(long long v) : value(static_cast<int64_t>(v)) {}
    MessageArg(float v) : value(v) {}
    MessageArg(double v) : value(v) {}
    MessageArg(Vector3 v) : value(v) {}
    MessageArg(std::string v) : value(std::move(v)) {}
    MessageArg(const char* v) : value(std::string(v)) {}
    MessageArg(Object* v) : value(v) {}

    bool empty() const { return value.index() == 0; }
};

}  // namespace engine
