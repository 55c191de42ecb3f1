/*
 * Runs the calls that scene files bind to UI events and converts them to and from JSON. Reading
 * carries on after most mistakes and reports each one under the path of the key at fault, so a
 * single load can list several. Invoke picks the argument by the pass mode, then hands it to all
 * components of a GameObject or to one component. Failures at call time are logged and skipped, so
 * the event's remaining calls still run.
 */
#include "engine/ui/UiEvent.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

void UiCall::Invoke(Object* sender, const MessageArg& value) const {
    Object* t = target.get();
    if (!t || !t->alive()) {
        LogWarning("UI call '{}': its target no longer exists", operation);
        return;
    }
    MessageArg a;
    // An event without a value passes an empty `value`, so a call bound to "value" then runs with
    // no argument, just like a Static call whose arg is empty.
    switch (pass) {
        case Pass::Static: a = arg; break;
        case Pass::Value: a = value; break;
        case Pass::Sender: a = MessageArg(sender); break;
    }
    if (auto* go = dynamic_cast<GameObject*>(t)) {
        if (go->SendMessage(operation, a) == 0)
            LogWarning("UI call '{}': no component of '{}' has that operation", operation, go->name());
    } else if (auto* c = dynamic_cast<Component*>(t)) {
        // InvokeMethod's outcome is not looked at here, so the operation is looked up first to get
        // a warning when it is missing. The GameObject branch uses the receiver count from
        // SendMessage instead.
        const TypeInfo* info = c->typeInfo();
        if (!info || !info->FindMethod(operation))
            LogWarning("UI call '{}': {} on '{}' has no such operation", operation, c->typeName(), c->name());
        else
            InvokeMethod(*c, operation, a);
    }
}

bool FieldTraits<UiCall>::Read(UiCall& v, const Json& j, ReadContext& ctx) {
    if (!j.is_object()) {
        ctx.Error("expected a UI call {\"target\": \"@/Path\", \"operation\": \"Name\"}");
        return false;
    }
    // The path is extended for each key so that errors point at it, and is set back to `base`
    // before returning; otherwise later errors of the caller would carry this call's suffix.
    std::string base = ctx.path;
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (key != "target" && key != "operation" && key != "arg" && key != "pass") {
            ctx.path = base + "." + key;
            ctx.Error("unknown key of a UI call (expected target, operation, arg, pass)");
            ok = false;
        }
    }
    auto target = j.find("target");
    // Without a usable target the read stops here, leaving the operation, pass and arg of `v`
    // untouched.
    if (target == j.end() || !target->is_string()) {
        ctx.path = base + ".target";
        ctx.Error("a UI call needs a target reference such as \"@/Canvas/Panel\"");
        ctx.path = base;
        return false;
    }
    ctx.path = base + ".target";
    // Read stands to the left of && so that it runs even when `ok` is already false; the other way
    // round, an unknown key would leave the target unread.
    ok = FieldTraits<Ref<Object>>::Read(v.target, *target, ctx) && ok;
    auto op = j.find("operation");
    ctx.path = base + ".operation";
    if (op == j.end() || !op->is_string() || op->get<std::string>().empty()) {
        ctx.Error("a UI call needs an operation name");
        ok = false;
    } else {
        v.operation = op->get<std::string>();
    }
    // Reset first, so that an entry with neither "arg" nor "pass" ends up without an argument even
    // when `v` held one before.
    v.pass = UiCall::Pass::Static;
    v.arg = {};
    auto pass = j.find("pass");
    auto arg = j.find("arg");
    if (pass != j.end() && arg != j.end()) {
        ctx.path = base;
        ctx.Error("a UI call takes either \"arg\" or \"pass\", not both");
        ok = false;
    } else if (pass != j.end()) {
        ctx.path = base + ".pass";
        std::string p = pass->is_string() ? pass->get<std::string>() : "";
        if (p == "value") v.pass = UiCall::Pass::Value;
        else if (p == "sender") v.pass = UiCall::Pass::Sender;
        else {
            ctx.Error("expected \"value\" or \"sender\"");
            ok = false;
        }
    } else if (arg != j.end()) {
        ctx.path = base + ".arg";
        // Must come before the is_number_integer test, which also accepts unsigned numbers:
        // 9223372036854775808 is one above INT64_MAX and would not survive get<int64_t>.
        if (arg->is_number_unsigned() && arg->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) {
            ctx.Error("integer argument out of range");
            ok = false;
        } else if (arg->is_number_integer()) {
            // Integers that fit an int stay ints (so they still reach int, float and bool operations).
            auto n = arg->get<int64_t>();
            // For example 5 is stored as an int, while 3000000000 is above INT32_MAX and is stored
            // as an int64_t.
            if (n >= INT32_MIN && n <= INT32_MAX) v.arg = MessageArg(static_cast<int>(n));
            else v.arg = MessageArg(n);
        } else if (arg->is_number()) {
            v.arg = MessageArg(arg->get<double>());
        } else if (arg->is_array() && arg->size() == 3) {
            Vector3 p;
            if (FieldTraits<Vector3>::Read(p, *arg, ctx)) v.arg = MessageArg(p);
            else ok = false;
        } else if (arg->is_string()) {
            v.arg = MessageArg(arg->get<std::string>());
        } else if (arg->is_boolean()) {
            v.arg = MessageArg(arg->get<bool>() ? 1 : 0);
        } else {
            ctx.Error("expected a number or a string (or [x, y, z], true, false)");
            ok = false;
        }
    }
    ctx.path = base;
    return ok;
}

Json FieldTraits<UiCall>::Write(const UiCall& v, WriteContext& ctx) {
    Json j = Json::object();
    j["target"] = FieldTraits<Ref<Object>>::Write(v.target, ctx);
    j["operation"] = v.operation;
    switch (v.pass) {
        case UiCall::Pass::Value: j["pass"] = "value"; break;
        case UiCall::Pass::Sender: j["pass"] = "sender"; break;
        // An empty argument matches none of these types, so no "arg" is written, which Read takes
        // as no argument. A bool was stored as an int when read, so true comes back out as 1.
        case UiCall::Pass::Static:
            if (auto* i = std::get_if<int>(&v.arg.value)) j["arg"] = *i;
            else if (auto* l = std::get_if<int64_t>(&v.arg.value)) j["arg"] = *l;
            else if (auto* f = std::get_if<float>(&v.arg.value)) j["arg"] = *f;
            else if (auto* d = std::get_if<double>(&v.arg.value)) j["arg"] = *d;
            else if (auto* p = std::get_if<Vector3>(&v.arg.value)) j["arg"] = Json::array({p->x, p->y, p->z});
            else if (auto* s = std::get_if<std::string>(&v.arg.value)) j["arg"] = *s;
            break;
    }
    return j;
}

}  // namespace engine
