// engine/core/Reflect.h — the registry of component types, their serialisable fields and named operations.
//
// One registry serves scene-file binding, Instantiate (which copies registered fields and remaps
// references into the copy), state dumps, SendMessage, scheduled calls, animation events and UI bindings.
// Register a class in its source file, next to its definition:
//
//     FOAM_REFLECT(ControlPlayer, targetSpeed, JumpHeight, GroundLayers, joystick)
//     FOAM_METHODS(ControlPlayer, Jump, Teleport, ResetCamTargetRotation)
//
// A field's type needs a FieldTraits<T> specialisation (provided here for numbers, bool, strings, enums,
// math types, LayerMask, Ref<T>, vectors of those; modules add their own, such as asset handles).
// An operation takes no argument or one bool, int, float, std::string/const std::string& or Object-derived
// pointer argument; its result, if any, is ignored. Overloaded operations register with
// FOAM_METHOD_AS(Class, "Name", Signature, &Class::Name).
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Message.h"
#include "engine/core/Object.h"

namespace engine {

using Json = nlohmann::json;
class GameObject;
class World;

// ---- contexts handed to field codecs ---------------------------------------------------------------

// Reading a field from a data file. References are resolved after every object exists, so Ref fields
// queue their path here. Errors name the JSON path given by `path`.
class ReadContext {
public:
    virtual ~ReadContext() = default;
    virtual void Error(const std::string& message) = 0;
    // Queues "@/a/b" or "@/a/b#Type" for resolution into *slot once every object exists.
    // `accept` returns the object to store (nullptr: wrong kind) for a found GameObject/Component.
    virtual void DeferReference(const std::string& ref, std::function<bool(Object*)> assign) = 0;
    // Loads a shared asset (audio clip, controller, mesh…) by its resource path; nullptr with an error logged.
    virtual std::shared_ptr<void> LoadAsset(std::type_index type, const std::string& path) = 0;
    virtual World* world() = 0;
    std::string path;  // JSON path of the value being read, for messages
};

// Writing a field for a dump: references become object paths.
class WriteContext {
public:
    virtual ~WriteContext() = default;
    virtual std::string PathOf(const Object* object) = 0;  // "" for none
    virtual std::string AssetPath(const void* asset) = 0;  // "" when unknown
};

// Maps template objects to their copies during Instantiate.
class RemapTable {
public:
    virtual ~RemapTable() = default;
    virtual Object* Map(Object* original) const = 0;  // the copy, or the original when outside the template
};

// ---- field traits ---------------------------------------------------------------------------------

template <typename T, typename Enable = void>
struct FieldTraits;  // specialise: Read, Write; optional Remap

namespace detail {
bool ReadNumber(const Json& j, ReadContext& ctx, double& out, const char* what);
bool ReadFloatArray(const Json& j, ReadContext& ctx, float* out, int n, const char* what);
// A bad value as error messages show it: numbers, booleans and short texts as written, long texts
// cut short, arrays and objects by their size only (a file can nest them deeply or make them huge).
std::string JsonExcerpt(const Json& value);
template <typename T, typename = void>
struct HasRemap : std::false_type {};
template <typename T>
struct HasRemap<T, std::void_t<decltype(FieldTraits<T>::Remap(std::declval<T&>(), std::declval<const RemapTable&>()))>>
    : std::true_type {};
}  // namespace detail

template <>
struct FieldTraits<bool> {
    static bool Read(bool& v, const Json& j, ReadContext& ctx);
    static Json Write(const bool& v, WriteContext&) { return v; }
};
template <typename T>
struct FieldTraits<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static bool Read(T& v, const Json& j, ReadContext& ctx) {
        double d;
        if (!detail::ReadNumber(j, ctx, d, std::is_integral_v<T> ? "an integer" : "a number")) return false;
        if constexpr (std::is_integral_v<T>) {
            if (d < static_cast<double>(std::numeric_limits<T>::lowest()) ||
                d > static_cast<double>(std::numeric_limits<T>::max())) {
                ctx.Error("integer out of range");
                return false;
            }
            if (d != static_cast<double>(static_cast<int64_t>(d))) {
                ctx.Error("expected an integer");
                return false;
            }
        } else {
            if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max())) {
                ctx.Error("number out of range");
                return false;
            }
        }
        v = static_cast<T>(d);
        return true;
    }
    static Json Write(const T& v, WriteContext&) { return v; }
};
template <typename T>
struct FieldTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
    static bool Read(T& v, const Json& j, ReadContext& ctx) {
        double d;
        if (!detail::ReadNumber(j, ctx, d, "an enum number")) return false;
        using U = std::underlying_type_t<T>;
        if (d != std::floor(d) || d < static_cast<double>(std::numeric_limits<U>::lowest()) ||
            d > static_cast<double>(std::numeric_limits<U>::max())) {
            ctx.Error("expected an enum number in range");
            return false;
        }
        v = static_cast<T>(static_cast<U>(d));
        return true;
    }
    static Json Write(const T& v, WriteContext&) { return static_cast<int64_t>(v); }
};
template <>
struct FieldTraits<std::string> {
    static bool Read(std::string& v, const Json& j, ReadContext& ctx);
    static Json Write(const std::string& v, WriteContext&) { return v; }
};
template <>
struct FieldTraits<Vector2> {
    static bool Read(Vector2& v, const Json& j, ReadContext& ctx) { return detail::ReadFloatArray(j, ctx, &v.x, 2, "[x, y]"); }
    static Json Write(const Vector2& v, WriteContext&) { return Json::array({v.x, v.y}); }
};
template <>
struct FieldTraits<Vector3> {
    static bool Read(Vector3& v, const Json& j, ReadContext& ctx) { return detail::ReadFloatArray(j, ctx, &v.x, 3, "[x, y, z]"); }
    static Json Write(const Vector3& v, WriteContext&) { return Json::array({v.x, v.y, v.z}); }
};
template <>
struct FieldTraits<Vector4> {
    static bool Read(Vector4& v, const Json& j, ReadContext& ctx) { return detail::ReadFloatArray(j, ctx, &v.x, 4, "[x, y, z, w]"); }
    static Json Write(const Vector4& v, WriteContext&) { return Json::array({v.x, v.y, v.z, v.w}); }
};
// Quaternions are written as Euler angles [x, y, z] in degrees (or read as [x, y, z, w]).
template <>
struct FieldTraits<Quaternion> {
    static bool Read(Quaternion& v, const Json& j, ReadContext& ctx);
    static Json Write(const Quaternion& v, WriteContext&);
};
// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB[AA]".
template <>
struct FieldTraits<Color> {
    static bool Read(Color& v, const Json& j, ReadContext& ctx);
    static Json Write(const Color& v, WriteContext&) { return Json::array({v.r, v.g, v.b, v.a}); }
};
template <>
struct FieldTraits<Bounds> {
    static bool Read(Bounds& v, const Json& j, ReadContext& ctx);
    static Json Write(const Bounds& v, WriteContext&);
};
// Layer masks: a number (bit mask) or a list of layer numbers / layer names.
template <>
struct FieldTraits<LayerMask> {
    static bool Read(LayerMask& v, const Json& j, ReadContext& ctx);
    static Json Write(const LayerMask& v, WriteContext&) { return v.value; }
};

// Layer names for masks written as names; set by the physics settings loader.
void SetLayerNames(const std::vector<std::string>& names);  // index = layer
int LayerFromName(std::string_view name);                  // -1 when unknown
std::string_view LayerName(int layer);

template <typename T>
struct FieldTraits<Ref<T>> {
    static bool Read(Ref<T>& v, const Json& j, ReadContext& ctx) {
        if (j.is_null()) {
            v = nullptr;
            return true;
        }
        if (!j.is_string()) {
            ctx.Error("expected a reference string such as \"@/Path/To/Object\"");
            return false;
        }
        Ref<T>* slot = &v;
        ctx.DeferReference(j.get<std::string>(), [slot](Object* o) {
            T* t = dynamic_cast<T*>(o);
            if (!t) return false;
            *slot = t;
            return true;
        });
        return true;
    }
    static Json Write(const Ref<T>& v, WriteContext& ctx) {
        if (!v) return nullptr;
        return ctx.PathOf(v.get());
    }
    static void Remap(Ref<T>& v, const RemapTable& table) {
        if (T* t = v.get()) v = static_cast<T*>(table.Map(t));
    }
};

template <typename T>
struct FieldTraits<std::vector<T>> {
    static bool Read(std::vector<T>& v, const Json& j, ReadContext& ctx) {
        if (!j.is_array()) {
            ctx.Error("expected an array");
            return false;
        }
        v.clear();
        v.resize(j.size());
        std::string base = ctx.path;
        bool ok = true;
        for (size_t i = 0; i < j.size(); ++i) {
            ctx.path = base + "[" + std::to_string(i) + "]";
            ok = FieldTraits<T>::Read(v[i], j[i], ctx) && ok;
        }
        ctx.path = base;
        return ok;
    }
    static Json Write(const std::vector<T>& v, WriteContext& ctx) {
        Json a = Json::array();
        for (const T& e : v) a.push_back(FieldTraits<T>::Write(e, ctx));
        return a;
    }
    static void Remap(std::vector<T>& v, const RemapTable& table) {
        if constexpr (detail::HasRemap<T>::value)
            for (T& e : v) FieldTraits<T>::Remap(e, table);
    }
};

// ---- type information ----------------------------------------------------------------------------

struct FieldInfo {
    std::string name;
    void* (*access)(Component*) = nullptr;  // address of the field inside the component
    bool (*read)(void* field, const Json& j, ReadContext& ctx) = nullptr;
    Json (*write)(const void* field, WriteContext& ctx) = nullptr;
    void (*copy)(void* dst, const void* src) = nullptr;
    void (*remap)(void* field, const RemapTable& table) = nullptr;  // nullptr for fields without references
};

enum class ArgKind : uint8_t { None, Int, Float, String, Object, Bool };

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    void (*invoke)(Component*, const MessageArg&) = nullptr;  // argument already converted to `arg`
};

struct TypeInfo {
    std::string name;                   // as registered, e.g. "ControlPlayer" or "Kelvanor::GameEntry"
    std::type_index type = typeid(void);
    const TypeInfo* base = nullptr;      // registered base class whose fields and operations are inherited
    Component* (*create)() = nullptr;    // default-constructed instance
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    const FieldInfo* FindField(std::string_view name) const;     // own first, then the base's
    const MethodInfo* FindMethod(std::string_view name) const;
    // Visits own and base fields, base first.
    void ForEachField(const std::function<void(const FieldInfo&)>& fn) const;
};

class TypeRegistry {
public:
    static TypeRegistry& instance();  // process-wide: types are code, not world state

    TypeInfo& GetOrAdd(std::type_index type, std::string_view name);
    const TypeInfo* Find(std::string_view name) const;  // full name or the part after the last "::"
    const TypeInfo* Find(std::type_index type) const;
    std::vector<const TypeInfo*> All() const;

private:
    std::unordered_map<std::type_index, std::unique_ptr<TypeInfo>> byType_;
    std::unordered_map<std::string, TypeInfo*> byName_;
};

// Calls the operation on one component. Returns false when the component has no such operation or the
// argument does not fit (a warning names both).
bool InvokeMethod(Component& component, std::string_view operation, const MessageArg& arg = {});

namespace detail {

template <typename M>
struct MemberPointer;
template <typename T, typename F>
struct MemberPointer<F T::*> {
    using Class = T;
    using Field = F;
};

template <auto Member>
FieldInfo MakeField(const char* name) {
    using T = typename MemberPointer<decltype(Member)>::Class;
    using F = typename MemberPointer<decltype(Member)>::Field;
    FieldInfo f;
    f.name = name;
    f.access = [](Component* c) -> void* { return &(static_cast<T*>(c)->*Member); };
    f.read = [](void* field, const Json& j, ReadContext& ctx) {
        return FieldTraits<F>::Read(*static_cast<F*>(field), j, ctx);
    };
    f.write = [](const void* field, WriteContext& ctx) {
        return FieldTraits<F>::Write(*static_cast<const F*>(field), ctx);
    };
    f.copy = [](void* dst, const void* src) { *static_cast<F*>(dst) = *static_cast<const F*>(src); };
    if constexpr (HasRemap<F>::value)
        f.remap = [](void* field, const RemapTable& table) { FieldTraits<F>::Remap(*static_cast<F*>(field), table); };
    return f;
}

template <typename A>
constexpr ArgKind ArgKindOf() {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, bool>) return ArgKind::Bool;
    else if constexpr (std::is_same_v<D, int>) return ArgKind::Int;
    else if constexpr (std::is_same_v<D, float>) return ArgKind::Float;
    else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) return ArgKind::String;
    else if constexpr (std::is_pointer_v<D> && std::is_base_of_v<Object, std::remove_pointer_t<D>>) return ArgKind::Object;
    else static_assert(sizeof(A) == 0, "named operations take no argument or one bool, int, float, string or object pointer");
}

template <auto Method>
struct MethodThunk;

template <typename T, typename R, R (T::*Method)()>
struct MethodThunk<Method> {
    static constexpr ArgKind kind = ArgKind::None;
    static void Invoke(Component* c, const MessageArg&) { (static_cast<T*>(c)->*Method)(); }
};
template <typename T, typename R, typename A, R (T::*Method)(A)>
struct MethodThunk<Method> {
    static constexpr ArgKind kind = ArgKindOf<A>();
    static void Invoke(Component* c, const MessageArg& arg) {
        using D = std::remove_cvref_t<A>;
        T* self = static_cast<T*>(c);
        if constexpr (std::is_same_v<D, bool>) (self->*Method)(std::get<bool>(arg.value));
        else if constexpr (std::is_same_v<D, int>) (self->*Method)(std::get<int>(arg.value));
        else if constexpr (std::is_same_v<D, float>) (self->*Method)(std::get<float>(arg.value));
        else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>)
            (self->*Method)(std::get<std::string>(arg.value));
        else (self->*Method)(dynamic_cast<D>(std::get<Object*>(arg.value)));
    }
};

template <typename T, auto Method>
MethodInfo MakeMethod(const char* name) {
    MethodInfo m;
    m.name = name;
    m.arg = MethodThunk<Method>::kind;
    m.invoke = &MethodThunk<Method>::Invoke;
    return m;
}

template <typename T>
TypeInfo& RegisterType(const char* name) {
    static_assert(std::is_base_of_v<Component, T>, "only components are registered");
    TypeInfo& info = TypeRegistry::instance().GetOrAdd(typeid(T), name);
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        info.create = []() -> Component* { return new T(); };
    return info;
}

}  // namespace detail
}  // namespace engine

// ---- registration macros ---------------------------------------------------------------------------

#define FOAM_PP_CAT_(a, b) a##b
#define FOAM_PP_CAT(a, b) FOAM_PP_CAT_(a, b)
#define FOAM_PP_NARGS_(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, _20,  \
                       _21, _22, _23, _24, _25, _26, _27, _28, _29, _30, _31, _32, _33, _34, _35, _36, _37, _38,    \
                       _39, _40, _41, _42, _43, _44, _45, _46, _47, _48, _49, _50, _51, _52, _53, _54, _55, _56,    \
                       _57, _58, _59, _60, _61, _62, _63, _64, N, ...)                                              \
    N
#define FOAM_PP_NARGS(...)                                                                                         \
    FOAM_PP_NARGS_(__VA_ARGS__, 64, 63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, \
                   43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20,   \
                   19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1)

#define FOAM_PP_FE_1(m, c, x) m(c, x)
#define FOAM_PP_FE_2(m, c, x, ...) m(c, x) FOAM_PP_FE_1(m, c, __VA_ARGS__)
#define FOAM_PP_FE_3(m, c, x, ...) m(c, x) FOAM_PP_FE_2(m, c, __VA_ARGS__)
#define FOAM_PP_FE_4(m, c, x, ...) m(c, x) FOAM_PP_FE_3(m, c, __VA_ARGS__)
#define FOAM_PP_FE_5(m, c, x, ...) m(c, x) FOAM_PP_FE_4(m, c, __VA_ARGS__)
#define FOAM_PP_FE_6(m, c, x, ...) m(c, x) FOAM_PP_FE_5(m, c, __VA_ARGS__)
#define FOAM_PP_FE_7(m, c, x, ...) m(c, x) FOAM_PP_FE_6(m, c, __VA_ARGS__)
#define FOAM_PP_FE_8(m, c, x, ...) m(c, x) FOAM_PP_FE_7(m, c, __VA_ARGS__)
#define FOAM_PP_FE_9(m, c, x, ...) m(c, x) FOAM_PP_FE_8(m, c, __VA_ARGS__)
#define FOAM_PP_FE_10(m, c, x, ...) m(c, x) FOAM_PP_FE_9(m, c, __VA_ARGS__)
#define FOAM_PP_FE_11(m, c, x, ...) m(c, x) FOAM_PP_FE_10(m, c, __VA_ARGS__)
#define FOAM_PP_FE_12(m, c, x, ...) m(c, x) FOAM_PP_FE_11(m, c, __VA_ARGS__)
#define FOAM_PP_FE_13(m, c, x, ...) m(c, x) FOAM_PP_FE_12(m, c, __VA_ARGS__)
#define FOAM_PP_FE_14(m, c, x, ...) m(c, x) FOAM_PP_FE_13(m, c, __VA_ARGS__)
#define FOAM_PP_FE_15(m, c, x, ...) m(c, x) FOAM_PP_FE_14(m, c, __VA_ARGS__)
#define FOAM_PP_FE_16(m, c, x, ...) m(c, x) FOAM_PP_FE_15(m, c, __VA_ARGS__)
#define FOAM_PP_FE_17(m, c, x, ...) m(c, x) FOAM_PP_FE_16(m, c, __VA_ARGS__)
#define FOAM_PP_FE_18(m, c, x, ...) m(c, x) FOAM_PP_FE_17(m, c, __VA_ARGS__)
#define FOAM_PP_FE_19(m, c, x, ...) m(c, x) FOAM_PP_FE_18(m, c, __VA_ARGS__)
#define FOAM_PP_FE_20(m, c, x, ...) m(c, x) FOAM_PP_FE_19(m, c, __VA_ARGS__)
#define FOAM_PP_FE_21(m, c, x, ...) m(c, x) FOAM_PP_FE_20(m, c, __VA_ARGS__)
#define FOAM_PP_FE_22(m, c, x, ...) m(c, x) FOAM_PP_FE_21(m, c, __VA_ARGS__)
#define FOAM_PP_FE_23(m, c, x, ...) m(c, x) FOAM_PP_FE_22(m, c, __VA_ARGS__)
#define FOAM_PP_FE_24(m, c, x, ...) m(c, x) FOAM_PP_FE_23(m, c, __VA_ARGS__)
#define FOAM_PP_FE_25(m, c, x, ...) m(c, x) FOAM_PP_FE_24(m, c, __VA_ARGS__)
#define FOAM_PP_FE_26(m, c, x, ...) m(c, x) FOAM_PP_FE_25(m, c, __VA_ARGS__)
#define FOAM_PP_FE_27(m, c, x, ...) m(c, x) FOAM_PP_FE_26(m, c, __VA_ARGS__)
#define FOAM_PP_FE_28(m, c, x, ...) m(c, x) FOAM_PP_FE_27(m, c, __VA_ARGS__)
#define FOAM_PP_FE_29(m, c, x, ...) m(c, x) FOAM_PP_FE_28(m, c, __VA_ARGS__)
#define FOAM_PP_FE_30(m, c, x, ...) m(c, x) FOAM_PP_FE_29(m, c, __VA_ARGS__)
#define FOAM_PP_FE_31(m, c, x, ...) m(c, x) FOAM_PP_FE_30(m, c, __VA_ARGS__)
#define FOAM_PP_FE_32(m, c, x, ...) m(c, x) FOAM_PP_FE_31(m, c, __VA_ARGS__)
#define FOAM_PP_FE_33(m, c, x, ...) m(c, x) FOAM_PP_FE_32(m, c, __VA_ARGS__)
#define FOAM_PP_FE_34(m, c, x, ...) m(c, x) FOAM_PP_FE_33(m, c, __VA_ARGS__)
#define FOAM_PP_FE_35(m, c, x, ...) m(c, x) FOAM_PP_FE_34(m, c, __VA_ARGS__)
#define FOAM_PP_FE_36(m, c, x, ...) m(c, x) FOAM_PP_FE_35(m, c, __VA_ARGS__)
#define FOAM_PP_FE_37(m, c, x, ...) m(c, x) FOAM_PP_FE_36(m, c, __VA_ARGS__)
#define FOAM_PP_FE_38(m, c, x, ...) m(c, x) FOAM_PP_FE_37(m, c, __VA_ARGS__)
#define FOAM_PP_FE_39(m, c, x, ...) m(c, x) FOAM_PP_FE_38(m, c, __VA_ARGS__)
#define FOAM_PP_FE_40(m, c, x, ...) m(c, x) FOAM_PP_FE_39(m, c, __VA_ARGS__)
#define FOAM_PP_FE_41(m, c, x, ...) m(c, x) FOAM_PP_FE_40(m, c, __VA_ARGS__)
#define FOAM_PP_FE_42(m, c, x, ...) m(c, x) FOAM_PP_FE_41(m, c, __VA_ARGS__)
#define FOAM_PP_FE_43(m, c, x, ...) m(c, x) FOAM_PP_FE_42(m, c, __VA_ARGS__)
#define FOAM_PP_FE_44(m, c, x, ...) m(c, x) FOAM_PP_FE_43(m, c, __VA_ARGS__)
#define FOAM_PP_FE_45(m, c, x, ...) m(c, x) FOAM_PP_FE_44(m, c, __VA_ARGS__)
#define FOAM_PP_FE_46(m, c, x, ...) m(c, x) FOAM_PP_FE_45(m, c, __VA_ARGS__)
#define FOAM_PP_FE_47(m, c, x, ...) m(c, x) FOAM_PP_FE_46(m, c, __VA_ARGS__)
#define FOAM_PP_FE_48(m, c, x, ...) m(c, x) FOAM_PP_FE_47(m, c, __VA_ARGS__)
#define FOAM_PP_FE_49(m, c, x, ...) m(c, x) FOAM_PP_FE_48(m, c, __VA_ARGS__)
#define FOAM_PP_FE_50(m, c, x, ...) m(c, x) FOAM_PP_FE_49(m, c, __VA_ARGS__)
#define FOAM_PP_FE_51(m, c, x, ...) m(c, x) FOAM_PP_FE_50(m, c, __VA_ARGS__)
#define FOAM_PP_FE_52(m, c, x, ...) m(c, x) FOAM_PP_FE_51(m, c, __VA_ARGS__)
#define FOAM_PP_FE_53(m, c, x, ...) m(c, x) FOAM_PP_FE_52(m, c, __VA_ARGS__)
#define FOAM_PP_FE_54(m, c, x, ...) m(c, x) FOAM_PP_FE_53(m, c, __VA_ARGS__)
#define FOAM_PP_FE_55(m, c, x, ...) m(c, x) FOAM_PP_FE_54(m, c, __VA_ARGS__)
#define FOAM_PP_FE_56(m, c, x, ...) m(c, x) FOAM_PP_FE_55(m, c, __VA_ARGS__)
#define FOAM_PP_FE_57(m, c, x, ...) m(c, x) FOAM_PP_FE_56(m, c, __VA_ARGS__)
#define FOAM_PP_FE_58(m, c, x, ...) m(c, x) FOAM_PP_FE_57(m, c, __VA_ARGS__)
#define FOAM_PP_FE_59(m, c, x, ...) m(c, x) FOAM_PP_FE_58(m, c, __VA_ARGS__)
#define FOAM_PP_FE_60(m, c, x, ...) m(c, x) FOAM_PP_FE_59(m, c, __VA_ARGS__)
#define FOAM_PP_FE_61(m, c, x, ...) m(c, x) FOAM_PP_FE_60(m, c, __VA_ARGS__)
#define FOAM_PP_FE_62(m, c, x, ...) m(c, x) FOAM_PP_FE_61(m, c, __VA_ARGS__)
#define FOAM_PP_FE_63(m, c, x, ...) m(c, x) FOAM_PP_FE_62(m, c, __VA_ARGS__)
#define FOAM_PP_FE_64(m, c, x, ...) m(c, x) FOAM_PP_FE_63(m, c, __VA_ARGS__)
#define FOAM_PP_FOR_EACH(m, c, ...) FOAM_PP_CAT(FOAM_PP_FE_, FOAM_PP_NARGS(__VA_ARGS__))(m, c, __VA_ARGS__)

#define FOAM_REFLECT_FIELD_(Class, field) info.fields.push_back(::engine::detail::MakeField<&Class::field>(#field));
#define FOAM_REFLECT_METHOD_(Class, method) \
    info.methods.push_back(::engine::detail::MakeMethod<Class, &Class::method>(#method));

// Registers a component type and its serialisable fields (none is fine: FOAM_REFLECT(Class)).
#define FOAM_REFLECT(Class, ...)                                                      \
    namespace {                                                                       \
    [[maybe_unused]] const bool FOAM_PP_CAT(foam_reflect_, __LINE__) = [] {           \
        [[maybe_unused]] auto& info = ::engine::detail::RegisterType<Class>(#Class); \
        __VA_OPT__(FOAM_PP_FOR_EACH(FOAM_REFLECT_FIELD_, Class, __VA_ARGS__))         \
        return true;                                                                  \
    }();                                                                              \
    }

// Registers named operations of a component type (callable by SendMessage, Invoke, events, bindings).
#define FOAM_METHODS(Class, ...)                                                      \
    namespace {                                                                       \
    [[maybe_unused]] const bool FOAM_PP_CAT(foam_methods_, __LINE__) = [] {           \
        [[maybe_unused]] auto& info = ::engine::detail::RegisterType<Class>(#Class); \
        FOAM_PP_FOR_EACH(FOAM_REFLECT_METHOD_, Class, __VA_ARGS__)                    \
        return true;                                                                  \
    }();                                                                              \
    }

// One overload of an operation, e.g. FOAM_METHOD_AS(Fighter, "Attack", void (Fighter::*)(float), &Fighter::Attack)
#define FOAM_METHOD_AS(Class, Name, Signature, Pointer)                                                      \
    namespace {                                                                                              \
    [[maybe_unused]] const bool FOAM_PP_CAT(foam_method_as_, __LINE__) = [] {                               \
        auto& info = ::engine::detail::RegisterType<Class>(#Class);                                          \
        info.methods.push_back(::engine::detail::MakeMethod<Class, static_cast<Signature>(Pointer)>(Name));  \
        return true;                                                                                         \
    }();                                                                                                     \
    }

// Declares that Class inherits the registered fields and operations of Base.
#define FOAM_REFLECT_BASE(Class, Base)                                                \
    namespace {                                                                       \
    [[maybe_unused]] const bool FOAM_PP_CAT(foam_base_, __LINE__) = [] {              \
        [[maybe_unused]] auto& info = ::engine::detail::RegisterType<Class>(#Class); \
        info.base = &::engine::detail::RegisterType<Base>(#Base);                     \
        return true;                                                                  \
    }();                                                                              \
    }
