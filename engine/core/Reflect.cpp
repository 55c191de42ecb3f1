/*
 * Moves values between JSON and typed fields, keeps the registry of reflected types, and fits
 * message arguments to the methods they call. Readers report a problem through the ReadContext and
 * return false, and ReadRecord adds the field's path around them. Field, property and method
 * lookups walk from a type up through its bases, so a derived entry hides a base entry of the same
 * name. A call by name goes from InvokeMethod through that lookup and ConvertMessageArg to the
 * registered invoke function, while ParseMessageArg makes arguments from text.
 */
#include "engine/core/Reflect.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

namespace detail {
// Integers and fractions are both accepted and read as double. The range is left to the caller,
// and out is untouched on failure.
bool ReadNumber(const Json& j, ReadContext& ctx, double& out, const char* what) {
    if (!j.is_number()) {
        ctx.Error(std::string("expected ") + what);
        return false;
    }
    out = j.get<double>();
    return true;
}

// Elements are stored as they are checked, so out is complete only when this returns true: [1, 2,
// "x"] fails with the first two already written. Callers that pass the address of a first member
// rely on the n floats lying next to each other.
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
        // 1e39 is finite as a double but lies past the float maximum of about 3.4e38, so the test
        // has to come before the cast.
        if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
            ctx.Error(std::string("number out of range in ") + what);
            return false;
        }
        out[i] = static_cast<float>(d);
    }
    return true;
}

// Gives a short, one-line form of a value for error messages. Arrays and objects are described by
// their size, so a large one does not flood the log.
std::string JsonExcerpt(const Json& value) {
    constexpr size_t kMaxBytes = 40;
    if (value.is_array()) return "an array of " + std::to_string(value.size()) + " values";
    if (value.is_object()) return "an object of " + std::to_string(value.size()) + " keys";
    if (value.is_string()) {
        const std::string& s = value.get_ref<const std::string&>();
        if (s.size() > kMaxBytes) {
            // s[cut] is the first byte left out. If it continues a UTF-8 character, the cut moves
            // back to that character's start: with a two-byte character at bytes 39 and 40, 39
            // bytes are kept.
            size_t cut = kMaxBytes;
            while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;  // whole characters
            // With the replace handler, invalid UTF-8 becomes a replacement character; the default
            // handler would throw while an error is being reported.
            return Json(s.substr(0, cut)).dump(-1, ' ', false, Json::error_handler_t::replace) + "…";
        }
    }
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}
}  // namespace detail

// Strict on purpose of type: the numbers 0 and 1 are refused, and v keeps its value.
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

// Four numbers are a quaternion, normalized so that hand-written values need not have unit length.
// Any other length goes to the Euler branch, which takes exactly three and otherwise reports an
// error naming both forms.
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

// Writes Euler angles whichever form was read, so a value given as four numbers comes back as
// three.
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
        // Three components mean opaque: alpha is set to 1 rather than kept from the old value.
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
    // Both parts are read into locals first, so a bad size does not leave v with only its center
    // changed.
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

// Returns -1 for an unknown name. Without a world only the built-in names are known; their empty
// entries are skipped, so an empty name does not match an unnamed layer.
int LayerFromName(const World* world, std::string_view name) {
    if (world) return world->LayerFromName(name);
    const auto& builtin = World::BuiltinLayerNames();
    for (size_t i = 0; i < builtin.size(); ++i)
        if (!builtin[i].empty() && builtin[i] == name) return static_cast<int>(i);
    return -1;
}

bool FieldTraits<LayerMask>::Read(LayerMask& v, const Json& j, ReadContext& ctx) {
    if (j.is_number_integer()) {
        // A bit mask: any 32-bit pattern, written signed (-1: every layer) or unsigned.
        bool fits = j.is_number_unsigned() ? j.get<uint64_t>() <= UINT32_MAX : j.get<int64_t>() >= INT32_MIN;
        if (!fits) {
            ctx.Error("layer mask out of range (32 bits)");
            return false;
        }
        // Going through uint32_t keeps the bit pattern: both -1 and 4294967295 end up as -1, with
        // all 32 bits set.
        v.value = static_cast<int32_t>(static_cast<uint32_t>(j.get<int64_t>()));
        return true;
    }
    if (!j.is_array()) {
        ctx.Error("expected a layer mask: a number or a list of layer numbers or names");
        return false;
    }
    // The list is gathered in a local, so an unknown layer leaves v as it was. [0, 8] gives 1 +
    // 256 = 257, and an empty list gives 0, no layer.
    int32_t mask = 0;
    for (const auto& e : j) {
        int layer = -1;
        // Compared as 64 bits before narrowing; otherwise a number such as 4294967299 could be cut
        // down to 3 and pass as a layer.
        if (e.is_number_unsigned()) layer = e.get<uint64_t>() <= 31 ? static_cast<int>(e.get<uint64_t>()) : -1;
        else if (e.is_number_integer()) layer = -1;  // negative
        else if (e.is_string()) layer = LayerFromName(ctx.world(), e.get<std::string>());
        if (layer < 0 || layer > 31) {
            ctx.Error("unknown layer " + detail::JsonExcerpt(e));
            return false;
        }
        // The shift is done on an unsigned 1 so that layer 31 reaches the top bit without shifting
        // into a signed sign bit.
        mask |= static_cast<int32_t>(1u << layer);
    }
    v.value = mask;
    return true;
}

// The search starts at the type itself and then goes up the bases, so the most derived field of a
// name is found. Null means that no type in the chain has it.
const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

const PropertyInfo* TypeInfo::FindProperty(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& p : t->properties)
            if (p.name == n) return &p;
    return nullptr;
}

// Base properties come first, the reverse of the search order in FindProperty. A name present in
// both base and derived type is visited twice, the derived one last.
void TypeInfo::ForEachProperty(const std::function<void(const PropertyInfo&)>& fn) const {
    if (base) base->ForEachProperty(fn);
    for (const auto& p : properties) fn(p);
}

// Only the name is compared, not the argument kind, so among methods of one type that share a name
// the first in the list is the one returned.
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

namespace detail {

namespace {
// Escapes a key as a JSON Pointer segment, so that a slash inside a key is not taken for a path
// separator: "a/b~c" becomes "a~1b~0c".
std::string PointerSegment(std::string_view key) {
    std::string out;
    for (char ch : key) {
        if (ch == '~') out += "~0";
        else if (ch == '/') out += "~1";
        else out += ch;
    }
    return out;
}
}  // namespace

// Returns null for an unregistered type, which callers must check. The error is reported only when
// a context is given.
const TypeInfo* RequireRecordType(std::type_index type, const char* typeName, ReadContext* ctx) {
    const TypeInfo* info = TypeRegistry::instance().Find(type);
    if (!info && ctx) ctx->Error(std::string("record type ") + typeName + " is not registered");
    return info;
}

// Fields that the JSON does not mention keep the value they have in the record. Reading goes on
// after a bad field, so one pass reports the problems of several fields, and the good fields are
// stored even when the result is false.
bool ReadRecord(const TypeInfo& info, void* record, const Json& j, ReadContext& ctx) {
    if (!j.is_object()) {
        ctx.Error("expected a " + info.name + " record {\"<field>\": <value>, ...}");
        return false;
    }
    std::string base = ctx.path;
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        // Built from the saved base on each turn, not from the current path, so segments do not
        // pile up from one key to the next.
        ctx.path = base + "/" + PointerSegment(it.key());
        const FieldInfo* f = info.FindField(it.key());
        if (!f) {
            std::string fields;
            info.ForEachField([&](const FieldInfo& fi) { fields += (fields.empty() ? "" : ", ") + fi.name; });
            ctx.Error("unknown field '" + it.key() + "' of " + info.name +
                      (fields.empty() ? " (it has no registered fields)" : " (fields: " + fields + ")"));
            ok = false;
            continue;
        }
        // The read stands before "&& ok" so that it still runs after an earlier field has failed.
        ok = f->read(f->recordAccess(record), *it, ctx) && ok;
    }
    // The caller's path is put back, as a record may itself be a field of another record being
    // read.
    ctx.path = base;
    return ok;
}

Json WriteRecord(const TypeInfo& info, const void* record, WriteContext& ctx) {
    Json out = Json::object();
    // The walk goes base first, so a derived field overwrites a base field of the same name,
    // matching the one FindField picks on reading. The const_cast is there because recordAccess is
    // called with a plain void pointer.
    info.ForEachField([&](const FieldInfo& f) { out[f.name] = f.write(f.recordAccess(const_cast<void*>(record)), ctx); });
    return out;
}

// Fields without a remap function are passed over. The others are changed in place, inside the
// record.
void RemapRecord(const TypeInfo& info, void* record, const RemapTable& table) {
    info.ForEachField([&](const FieldInfo& f) {
        if (f.remap) f.remap(f.recordAccess(record), table);
    });
}

}  // namespace detail

// Created on first use, so types can be registered from static initialisers whatever order these
// run in.
TypeRegistry& TypeRegistry::instance() {
    static TypeRegistry registry;
    return registry;
}

// A type already present is returned as it is, and the name passed in is then ignored.
TypeInfo& TypeRegistry::GetOrAdd(std::type_index type, std::string_view name) {
    auto it = byType_.find(type);
    if (it != byType_.end()) return *it->second;
    auto info = std::make_unique<TypeInfo>();
    // Engine types read as their plain names in files and dumps ("Transform", "Animator").
    if (name.rfind("engine::", 0) == 0) name.remove_prefix(8);
    info->name = std::string(name);
    info->type = type;
    // Taken before the move below, which leaves info empty. The TypeInfo itself stays at this
    // address, so the pointers in byName_ hold.
    TypeInfo* raw = info.get();
    byType_.emplace(type, std::move(info));
    // The full name is assigned and so takes over an existing entry, while the short name below is
    // added only if it is free. A type "game::Door" is thus also found as "Door", unless another
    // type already has that name.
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

// The article is part of the text because callers place it straight into sentences such as "abc"
// is not an int.
const char* ArgKindName(ArgKind k) {
    switch (k) {
        case ArgKind::None: return "no argument";
        case ArgKind::Int: return "an int";
        case ArgKind::Long: return "a long";
        case ArgKind::Float: return "a float";
        case ArgKind::Double: return "a double";
        case ArgKind::Vector3: return "a Vector3";
        case ArgKind::String: return "a string";
        case ArgKind::Object: return "an object";
        case ArgKind::Bool: return "a bool";
    }
    return "?";
}

namespace {
// Floating-point values go through Json, which prints a double 0.1 as 0.1, where std::to_string
// would give 0.100000. Bool has its own branch, since to_string would print it as 1 or 0.
std::string DescribeArg(const MessageArg& arg) {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) return "no argument";
            else if constexpr (std::is_same_v<V, bool>) return v ? "true" : "false";
            else if constexpr (std::is_same_v<V, std::string>) return "\"" + v + "\"";
            else if constexpr (std::is_same_v<V, Object*>) return "an object";
            else if constexpr (std::is_same_v<V, Vector3>) return "a Vector3";
            else if constexpr (std::is_floating_point_v<V>) return Json(v).dump();
            else return std::to_string(v);
        },
        arg.value);
}

constexpr double kFloatMax = static_cast<double>(std::numeric_limits<float>::max());
}  // namespace

// An empty out serves as the mark for "no conversion found", which the check after the switch
// turns into the mismatch message. Since out is cleared while v still refers to arg, the two must
// not be the same object.
bool ConvertMessageArg(const MessageArg& arg, ArgKind kind, MessageArg& out, std::string& problem) {
    const auto& v = arg.value;
    out = {};
    auto outOfRange = [&] {
        problem = DescribeArg(arg) + " is out of range of " + ArgKindName(kind);
        return false;
    };
    switch (kind) {
        // Returns before the final check, because here an empty out is the correct result and not
        // a mismatch.
        case ArgKind::None: return true;  // any argument is dropped
        case ArgKind::Int:
            if (std::holds_alternative<int>(v)) out = arg;
            else if (auto* l = std::get_if<int64_t>(&v)) {
                // Tested on the 64-bit value before the cast: 2147483648 is reported as out of
                // range instead of wrapping to a negative int.
                if (*l < INT32_MIN || *l > INT32_MAX) return outOfRange();
                out = MessageArg(static_cast<int>(*l));
            }
            break;
        case ArgKind::Long:
            if (auto* i = std::get_if<int>(&v)) out = MessageArg(static_cast<int64_t>(*i));
            else if (std::holds_alternative<int64_t>(v)) out = arg;
            break;
        case ArgKind::Float:
            if (std::holds_alternative<float>(v)) out = arg;
            else if (auto* i = std::get_if<int>(&v)) out = MessageArg(static_cast<float>(*i));
            else if (auto* l = std::get_if<int64_t>(&v)) out = MessageArg(static_cast<float>(*l));
            else if (auto* d = std::get_if<double>(&v)) {
                // Only finite values that are too large, such as 1e39, are refused. Infinity and
                // NaN exist as floats and pass through.
                if (std::isfinite(*d) && std::fabs(*d) > kFloatMax) return outOfRange();
                out = MessageArg(static_cast<float>(*d));
            }
            break;
        case ArgKind::Double:
            if (std::holds_alternative<double>(v)) out = arg;
            else if (auto* f = std::get_if<float>(&v)) out = MessageArg(static_cast<double>(*f));
            else if (auto* i = std::get_if<int>(&v)) out = MessageArg(static_cast<double>(*i));
            else if (auto* l = std::get_if<int64_t>(&v)) out = MessageArg(static_cast<double>(*l));
            break;
        case ArgKind::Vector3:
            if (std::holds_alternative<Vector3>(v)) out = arg;
            break;
        case ArgKind::String:
            if (std::holds_alternative<std::string>(v)) out = arg;
            break;
        case ArgKind::Bool:
            // An int other than 0 or 1 matches neither branch, so 2 is a mismatch and not true. A
            // long is not converted either.
            if (std::holds_alternative<bool>(v)) out = arg;
            else if (std::holds_alternative<int>(v) && (std::get<int>(v) == 0 || std::get<int>(v) == 1))
                out = MessageArg(std::get<int>(v) == 1);
            break;
        case ArgKind::Object:
            // A missing argument becomes a null object. It is stored as Object*, not as the empty
            // alternative, so the check below does not take it for a mismatch.
            if (std::holds_alternative<Object*>(v)) out = arg;
            else if (arg.empty()) out = MessageArg(static_cast<Object*>(nullptr));
            break;
    }
    if (out.empty()) {
        problem = DescribeArg(arg) + " is not " + ArgKindName(kind);
        return false;
    }
    return true;
}

namespace {
// Text of nothing but spaces gives an empty string. The cast to unsigned char is needed because
// isspace is undefined for negative values, which bytes of non-ASCII text can be.
std::string Trimmed(std::string_view t) {
    size_t a = 0, b = t.size();
    while (a < b && std::isspace(static_cast<unsigned char>(t[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(t[b - 1]))) --b;
    return std::string(t.substr(a, b - a));
}

// Whole-text integer; false when it is not one or overflows 64 bits.
bool ParseInteger(const std::string& s, int64_t& out, bool& overflow) {
    overflow = false;
    if (s.empty()) return false;
    // strtoll sets errno only on failure, so an ERANGE left from an earlier call would look like
    // an overflow.
    errno = 0;
    char* end = nullptr;
    long long l = std::strtoll(s.c_str(), &end, 10);
    // Tested before the overflow, so digits followed by other text, such as "12x", count as no
    // integer however long they are.
    if (*end != '\0' || end == s.c_str()) return false;
    overflow = errno == ERANGE;
    out = l;
    return !overflow;
}

// Checks the form only. strtod accepts "inf" and "nan" and returns infinity for a number like
// 1e999, so callers must test the range themselves.
bool ParseReal(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return *end == '\0' && end != s.c_str();
}
}  // namespace

// The kind decides how the text is read, so "1" becomes true, 1 or 1.0 as the operation needs.
// When this returns false, problem holds the reason.
bool ParseMessageArg(std::string_view text, ArgKind kind, MessageArg& out, std::string& problem) {
    out = {};
    std::string s = Trimmed(text);
    auto notA = [&] {
        problem = "\"" + s + "\" is not " + ArgKindName(kind);
        return false;
    };
    auto outOfRange = [&] {
        problem = s + " is out of range of " + ArgKindName(kind);
        return false;
    };
    switch (kind) {
        case ArgKind::None: return true;
        // Uses the original text rather than the trimmed copy, so spaces around a string argument
        // are kept.
        case ArgKind::String: out = MessageArg(std::string(text)); return true;
        case ArgKind::Object: problem = "an object argument cannot be written as text"; return false;
        case ArgKind::Bool:
            if (s == "true" || s == "1") out = MessageArg(true);
            else if (s == "false" || s == "0") out = MessageArg(false);
            else return notA();
            return true;
        case ArgKind::Int:
        case ArgKind::Long: {
            int64_t l = 0;
            bool overflow = false;
            // Both kinds are parsed as 64 bits first: "3000000000" is a valid long but is out of
            // range for an int.
            if (!ParseInteger(s, l, overflow)) return overflow ? outOfRange() : notA();
            if (kind == ArgKind::Long) out = MessageArg(l);
            else if (l < INT32_MIN || l > INT32_MAX) return outOfRange();
            else out = MessageArg(static_cast<int>(l));
            return true;
        }
        case ArgKind::Float:
        case ArgKind::Double: {
            double d = 0;
            if (!ParseReal(s, d) || std::isnan(d)) return notA();
            // Infinity here means either the word "inf" or a number too large for a double, and
            // both are reported as out of range.
            if (std::isinf(d) || (kind == ArgKind::Float && std::fabs(d) > kFloatMax)) return outOfRange();
            if (kind == ArgKind::Float) out = MessageArg(static_cast<float>(d));
            else out = MessageArg(d);
            return true;
        }
        case ArgKind::Vector3: {
            std::string inner = s;
            // Brackets are optional but must match: "(1, 2, 3)", "[1, 2, 3]" and "1, 2, 3" give
            // the same vector, while "(1, 2, 3]" keeps its brackets and fails in the number
            // parsing.
            if (inner.size() >= 2 && ((inner.front() == '(' && inner.back() == ')') ||
                                      (inner.front() == '[' && inner.back() == ']')))
                inner = inner.substr(1, inner.size() - 2);
            float c[3];
            size_t start = 0;
            for (int i = 0; i < 3; ++i) {
                size_t comma = inner.find(',', start);
                // The first two parts must end at a comma and the third must not be followed by
                // one. "1,2" fails at i = 1 and "1,2,3,4" at i = 2.
                if ((i < 2) != (comma != std::string::npos)) return notA();
                std::string part = Trimmed(std::string_view(inner).substr(start, i < 2 ? comma - start : std::string::npos));
                double d = 0;
                if (!ParseReal(part, d) || !std::isfinite(d)) return notA();
                if (std::fabs(d) > kFloatMax) return outOfRange();
                c[i] = static_cast<float>(d);
                // After the last part comma is npos and this wraps to 0, which does no harm as the
                // loop ends there.
                start = comma + 1;
            }
            out = MessageArg(Vector3{c[0], c[1], c[2]});
            return true;
        }
    }
    // Each case above returns, so only a kind outside the enumerators gets here.
    return notA();
}

// False means either that the component's type has no such method, which is silent so a caller can
// try elsewhere, or that the argument does not fit, which logs a warning. The method itself runs
// only when this returns true.
bool InvokeMethod(Component& component, std::string_view operation, const MessageArg& arg) {
    const TypeInfo* info = component.typeInfo();
    const MethodInfo* m = info ? info->FindMethod(operation) : nullptr;
    if (!m) return false;
    MessageArg converted;
    std::string problem;
    if (!ConvertMessageArg(arg, m->arg, converted, problem)) {
        LogWarning("{}.{} on '{}' takes {}: {}; the call was skipped", info->name, m->name, component.name(),
                   ArgKindName(m->arg), problem);
        return false;
    }
    // The method receives the converted copy, which holds its declared kind, or nothing for a
    // method without an argument.
    m->invoke(&component, converted);
    return true;
}

}  // namespace engine
