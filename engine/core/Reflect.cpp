#include "engine/core/Reflect.h"

#include <mutex>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
std::vector<std::string>& LayerNames() {
    static std::vector<std::string> names = [] {
        std::vector<std::string> n(32);
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}

const char* ArgKindName(ArgKind k) {
    switch (k) {
        case ArgKind::None: return "no argument";
        case ArgKind::Int: return "an int";
        case ArgKind::Float: return "a float";
        case ArgKind::String: return "a string";
        case ArgKind::Object: return "an object";
        case ArgKind::Bool: return "a bool";
    }
    return "?";
}
}  // namespace

namespace detail {
bool ReadNumber(const Json& j, ReadContext& ctx, double& out, const char* what) {
    if (!j.is_number()) {
        ctx.Error(std::string("expected ") + what);
        return false;
    }
    out = j.get<double>();
    return true;
}

bool ReadFloatArray(const Json& j, ReadContext& ctx, float* out, int n, const char* what) {
    if (!j.is_array() || static_cast<int>(j.size()) != n) {
        ctx.Error(std::string("expected ") + what);
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (!j[static_cast<size_t>(i)].is_number()) {
            ctx.Error(std::string("expected ") + what + " of numbers");
            return false;
        }
        // Like a single float field: a value beyond float range is refused, not read as inf.
        double d = j[static_cast<size_t>(i)].get<double>();
        if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
            ctx.Error(std::string("number out of range in ") + what);
            return false;
        }
        out[i] = static_cast<float>(d);
    }
    return true;
}

std::string JsonExcerpt(const Json& value) {
    constexpr size_t kMaxBytes = 40;
    if (value.is_array()) return "an array of " + std::to_string(value.size()) + " values";
    if (value.is_object()) return "an object of " + std::to_string(value.size()) + " keys";
    if (value.is_string()) {
        const std::string& s = value.get_ref<const std::string&>();
        if (s.size() > kMaxBytes) {
            size_t cut = kMaxBytes;
            while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;  // whole characters
            return Json(s.substr(0, cut)).dump(-1, ' ', false, Json::error_handler_t::replace) + "…";
        }
    }
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}
}  // namespace detail

bool FieldTraits<bool>::Read(bool& v, const Json& j, ReadContext& ctx) {
    if (!j.is_boolean()) {
        ctx.Error("expected true or false");
        return false;
    }
    v = j.get<bool>();
    return true;
}

bool FieldTraits<std::string>::Read(std::string& v, const Json& j, ReadContext& ctx) {
    if (!j.is_string()) {
        ctx.Error("expected a string");
        return false;
    }
    v = j.get<std::string>();
    return true;
}

bool FieldTraits<Quaternion>::Read(Quaternion& v, const Json& j, ReadContext& ctx) {
    if (j.is_array() && j.size() == 4) {
        float q[4];
        if (!detail::ReadFloatArray(j, ctx, q, 4, "[x, y, z, w]")) return false;
        v = Quaternion::Normalize({q[0], q[1], q[2], q[3]});
        return true;
    }
    Vector3 e;
    if (!detail::ReadFloatArray(j, ctx, &e.x, 3, "Euler angles [x, y, z] or a quaternion [x, y, z, w]")) return false;
    v = Quaternion::Euler(e);
    return true;
}

Json FieldTraits<Quaternion>::Write(const Quaternion& v, WriteContext&) {
    Vector3 e = v.eulerAngles();
    return Json::array({e.x, e.y, e.z});
}

bool FieldTraits<Color>::Read(Color& v, const Json& j, ReadContext& ctx) {
    if (j.is_string()) {
        if (!Color::FromHex(j.get<std::string>().c_str(), v)) {
            ctx.Error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
            return false;
        }
        return true;
    }
    if (j.is_array() && j.size() == 3) {
        float c[3];
        if (!detail::ReadFloatArray(j, ctx, c, 3, "[r, g, b]")) return false;
        v = {c[0], c[1], c[2], 1};
        return true;
    }
    return detail::ReadFloatArray(j, ctx, &v.r, 4, "a colour [r, g, b, a]");
}

bool FieldTraits<Bounds>::Read(Bounds& v, const Json& j, ReadContext& ctx) {
    if (!j.is_object() || !j.contains("center") || !j.contains("size")) {
        ctx.Error("expected {\"center\": [x, y, z], \"size\": [x, y, z]}");
        return false;
    }
    Vector3 c, s;
    if (!detail::ReadFloatArray(j["center"], ctx, &c.x, 3, "center [x, y, z]")) return false;
    if (!detail::ReadFloatArray(j["size"], ctx, &s.x, 3, "size [x, y, z]")) return false;
    v = Bounds(c, s);
    return true;
}

Json FieldTraits<Bounds>::Write(const Bounds& v, WriteContext&) {
    Vector3 s = v.size();
    return Json{{"center", Json::array({v.center.x, v.center.y, v.center.z})}, {"size", Json::array({s.x, s.y, s.z})}};
}

bool FieldTraits<LayerMask>::Read(LayerMask& v, const Json& j, ReadContext& ctx) {
    if (j.is_number_integer()) {
        // A bit mask: any 32-bit pattern, written signed (-1: every layer) or unsigned.
        bool fits = j.is_number_unsigned() ? j.get<uint64_t>() <= UINT32_MAX : j.get<int64_t>() >= INT32_MIN;
        if (!fits) {
            ctx.Error("layer mask out of range (32 bits)");
            return false;
        }
        v.value = static_cast<int32_t>(static_cast<uint32_t>(j.get<int64_t>()));
        return true;
    }
    if (!j.is_array()) {
        ctx.Error("expected a layer mask: a number or a list of layer numbers or names");
        return false;
    }
    int32_t mask = 0;
    for (const auto& e : j) {
        int layer = -1;
        if (e.is_number_unsigned()) layer = e.get<uint64_t>() <= 31 ? static_cast<int>(e.get<uint64_t>()) : -1;
        else if (e.is_number_integer()) layer = -1;  // negative
        else if (e.is_string()) layer = LayerFromName(e.get<std::string>());
        if (layer < 0 || layer > 31) {
            ctx.Error("unknown layer " + detail::JsonExcerpt(e));
            return false;
        }
        mask |= static_cast<int32_t>(1u << layer);
    }
    v.value = mask;
    return true;
}

void SetLayerNames(const std::vector<std::string>& names) {
    auto& n = LayerNames();
    for (size_t i = 0; i < names.size() && i < 32; ++i)
        if (!names[i].empty()) n[i] = names[i];
}

int LayerFromName(std::string_view name) {
    auto& n = LayerNames();
    for (size_t i = 0; i < n.size(); ++i)
        if (!n[i].empty() && n[i] == name) return static_cast<int>(i);
    return -1;
}

std::string_view LayerName(int layer) {
    if (layer < 0 || layer > 31) return {};
    return LayerNames()[static_cast<size_t>(layer)];
}

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& m : t->methods)
            if (m.name == n) return &m;
    return nullptr;
}

void TypeInfo::ForEachField(const std::function<void(const FieldInfo&)>& fn) const {
    if (base) base->ForEachField(fn);
    for (const auto& f : fields) fn(f);
}

TypeRegistry& TypeRegistry::instance() {
    static TypeRegistry registry;
    return registry;
}

TypeInfo& TypeRegistry::GetOrAdd(std::type_index type, std::string_view name) {
    auto it = byType_.find(type);
    if (it != byType_.end()) return *it->second;
    auto info = std::make_unique<TypeInfo>();
    // Engine types read as their plain names in files and dumps ("Transform", "Animator").
    if (name.rfind("engine::", 0) == 0) name.remove_prefix(8);
    info->name = std::string(name);
    info->type = type;
    TypeInfo* raw = info.get();
    byType_.emplace(type, std::move(info));
    byName_[raw->name] = raw;
    size_t sep = raw->name.rfind("::");
    if (sep != std::string::npos) byName_.emplace(raw->name.substr(sep + 2), raw);
    return *raw;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second.get();
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
    std::vector<const TypeInfo*> out;
    for (auto& [k, v] : byType_) out.push_back(v.get());
    return out;
}

bool InvokeMethod(Component& component, std::string_view operation, const MessageArg& arg) {
    const TypeInfo* info = component.typeInfo();
    const MethodInfo* m = info ? info->FindMethod(operation) : nullptr;
    if (!m) return false;
    MessageArg converted;
    const auto& v = arg.value;
    switch (m->arg) {
        case ArgKind::None: break;  // any argument is dropped
        case ArgKind::Int:
            if (std::holds_alternative<int>(v)) converted = arg;
            break;
        case ArgKind::Float:
            if (std::holds_alternative<float>(v)) converted = arg;
            else if (std::holds_alternative<int>(v)) converted = MessageArg(static_cast<float>(std::get<int>(v)));
            break;
        case ArgKind::String:
            if (std::holds_alternative<std::string>(v)) converted = arg;
            break;
        case ArgKind::Bool:
            if (std::holds_alternative<bool>(v)) converted = arg;
            else if (std::holds_alternative<int>(v) && (std::get<int>(v) == 0 || std::get<int>(v) == 1))
                converted = MessageArg(std::get<int>(v) == 1);
            break;
        case ArgKind::Object:
            if (std::holds_alternative<Object*>(v)) converted = arg;
            else if (arg.empty()) converted = MessageArg(static_cast<Object*>(nullptr));
            break;
    }
    if (m->arg != ArgKind::None && converted.empty()) {
        LogWarning("{}.{} on '{}' takes {}; the call was skipped", info->name, m->name, component.name(),
                   ArgKindName(m->arg));
        return false;
    }
    m->invoke(&component, converted);
    return true;
}

}  // namespace engine
