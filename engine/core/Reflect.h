// engine/core/Reflect.h — the registry of component types, their serialisable fields and named operations.
//
// One registry serves scene-file binding, Instantiate (which copies registered fields and remaps
// references into the copy), state dumps, SendMessage, scheduled calls, animation events and UI bindings.
// Register a class in its source file, next to its definition:
//
//     FOAM_REFLECT(ControlPlayer, targetSpeed, JumpHeight, GroundLayers, joystick)
//     FOAM_METHODS(ControlPlayer, Jump, Teleport, ResetCamTargetRotation)
//     FOAM_PROPERTIES(CharacterMotor, grounded)     // const getters: shown in dumps, never set by files
//
// or from inside the class, so the registered state may stay private: declare
//
//     static void Bind(engine::TypeBuilder<Mover>& type) {
//         type.Field<&Mover::speed_>("speed").Property<&Mover::grounded>("grounded").Method<&Mover::Jump>("Jump");
//     }
//
// and put FOAM_BIND(Mover) in the source file. Neither form limits the number of entries.
//
// Plain data records (quiz questions, shop entries) register the same way; they are not components,
// are never created by scene files, and load from data files with engine/io/RecordFile.h. A record
// with an in-class Bind (or an IsRecord<T> specialisation) can also be a field: it reads as a JSON
// object of its fields.
//
// A field's type needs a FieldTraits<T> specialisation (provided here for numbers, bool, strings, enums,
// math types, LayerMask, Ref<T>, vectors of those; modules add their own, such as asset handles).
// An operation takes no argument or one bool, int, long/int64_t, float, double, Vector3,
// std::string/const std::string& or Object-derived pointer argument; its result, if any, is ignored. Overloaded operations register with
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
#include "engine/core/EnumValues.h"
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
    static_assert(kHasEnumValues<T>, "declare the enum's allowed values with FOAM_ENUM_VALUES next to it");
    // A number or an enumerator's name; anything else is an error listing the allowed values.
    static bool Read(T& v, const Json& j, ReadContext& ctx) {
        using U = std::underlying_type_t<T>;
        const auto& values = EnumTraits<T>::values;
        std::string allowed;
        for (size_t i = 0; i < std::size(values); ++i) {
            std::string_view name = EnumNameAt(EnumTraits<T>::names, i);
            bool match = j.is_string() ? j.get<std::string>() == name
                                       : j.is_number() && j.get<double>() == static_cast<double>(static_cast<U>(values[i]));
            if (match) {
                v = values[i];
                return true;
            }
            if (i > 0) allowed += ", ";
            allowed += std::to_string(static_cast<int64_t>(values[i])) + " (" + std::string(name) + ")";
        }
        ctx.Error("expected one of " + allowed + ", got " + j.dump());
        return false;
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

// A layer by name in the world's layer names (World::LayerFromName), or the built-in names without one.
int LayerFromName(const World* world, std::string_view name);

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
    void* (*access)(Component*) = nullptr;  // address of the field inside the component (nullptr in records)
    void* (*recordAccess)(void*) = nullptr;  // address of the field inside a record, given the record
    bool (*read)(void* field, const Json& j, ReadContext& ctx) = nullptr;
    Json (*write)(const void* field, WriteContext& ctx) = nullptr;
    void (*copy)(void* dst, const void* src) = nullptr;
    void (*remap)(void* field, const RemapTable& table) = nullptr;  // nullptr for fields without references
};

// A read-only property: a const getter registered by name. Dumps and scripts read it; scene files,
// copies and overrides never write it.
struct PropertyInfo {
    std::string name;
    Json (*get)(const Component*, WriteContext& ctx) = nullptr;
};

enum class ArgKind : uint8_t { None, Int, Float, String, Object, Bool, Long, Double, Vector3 };

// "an int", "a double"…, for messages.
const char* ArgKindName(ArgKind kind);
// Converts an argument to the kind an operation takes (see Message.h for the rules). Returns false with
// `problem` filled ("99999999999 is out of range of an int") when it does not fit.
bool ConvertMessageArg(const MessageArg& arg, ArgKind kind, MessageArg& out, std::string& problem);
// Reads argument text (a script's or a console's) as the kind an operation takes: "true"/"false",
// integers, numbers, a vector "x,y,z" (brackets or parentheses allowed), any text for a string.
// Returns false with `problem` filled when the text is not of that kind or out of its range.
bool ParseMessageArg(std::string_view text, ArgKind kind, MessageArg& out, std::string& problem);

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    void (*invoke)(Component*, const MessageArg&) = nullptr;  // argument already converted to `arg`
};

struct TypeInfo {
    std::string name;                   // as registered, e.g. "ControlPlayer" or "Kelvanor::GameEntry"
    std::type_index type = typeid(void);
    const TypeInfo* base = nullptr;      // registered base class whose fields and operations are inherited
    Component* (*create)() = nullptr;    // default-constructed instance (components only)
    bool isRecord = false;               // a plain data record, not a component
    std::vector<FieldInfo> fields;
    std::vector<PropertyInfo> properties;
    std::vector<MethodInfo> methods;

    const FieldInfo* FindField(std::string_view name) const;     // own first, then the base's
    const PropertyInfo* FindProperty(std::string_view name) const;
    const MethodInfo* FindMethod(std::string_view name) const;
    // Visits own and base fields (properties), base first.
    void ForEachField(const std::function<void(const FieldInfo&)>& fn) const;
    void ForEachProperty(const std::function<void(const PropertyInfo&)>& fn) const;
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

namespace detail {
// Records as JSON objects of their registered fields. Unknown keys and read-only properties are errors
// naming the key and what the record has.
bool ReadRecord(const TypeInfo& info, void* record, const Json& j, ReadContext& ctx);
Json WriteRecord(const TypeInfo& info, const void* record, WriteContext& ctx);
void RemapRecord(const TypeInfo& info, void* record, const RemapTable& table);
const TypeInfo* RequireRecordType(std::type_index type, const char* typeName, ReadContext* ctx);
}  // namespace detail

// Record types usable as fields: those with an in-class Bind, or specialise IsRecord<T> as true.
template <typename T>
class TypeBuilder;
template <typename T, typename = void>
struct IsRecord : std::false_type {};
template <typename T>
struct IsRecord<T, std::enable_if_t<std::is_class_v<T> && !std::is_base_of_v<Component, T>,
                                    std::void_t<decltype(T::Bind(std::declval<TypeBuilder<T>&>()))>>>
    : std::true_type {};

template <typename T>
struct FieldTraits<T, std::enable_if_t<IsRecord<T>::value>> {
    static bool Read(T& v, const Json& j, ReadContext& ctx) {
        const TypeInfo* info = detail::RequireRecordType(typeid(T), typeid(T).name(), &ctx);
        return info && detail::ReadRecord(*info, &v, j, ctx);
    }
    static Json Write(const T& v, WriteContext& ctx) {
        const TypeInfo* info = detail::RequireRecordType(typeid(T), typeid(T).name(), nullptr);
        return info ? detail::WriteRecord(*info, &v, ctx) : Json();
    }
    static void Remap(T& v, const RemapTable& table) {
        if (const TypeInfo* info = detail::RequireRecordType(typeid(T), typeid(T).name(), nullptr))
            detail::RemapRecord(*info, &v, table);
    }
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
    if constexpr (std::is_base_of_v<Component, T>)
        f.access = [](Component* c) -> void* { return &(static_cast<T*>(c)->*Member); };
    f.recordAccess = [](void* r) -> void* { return &(static_cast<T*>(r)->*Member); };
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
    else if constexpr (std::is_same_v<D, long> || std::is_same_v<D, long long>) {
        static_assert(sizeof(D) == sizeof(int64_t), "long arguments are 64-bit");
        return ArgKind::Long;
    } else if constexpr (std::is_same_v<D, float>) return ArgKind::Float;
    else if constexpr (std::is_same_v<D, double>) return ArgKind::Double;
    else if constexpr (std::is_same_v<D, Vector3>) return ArgKind::Vector3;
    else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) return ArgKind::String;
    else if constexpr (std::is_pointer_v<D> && std::is_base_of_v<Object, std::remove_pointer_t<D>>) return ArgKind::Object;
    else static_assert(sizeof(A) == 0, "named operations take no argument or one bool, int, long, float, double, Vector3, string or object pointer");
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
        else if constexpr (std::is_same_v<D, long> || std::is_same_v<D, long long>)
            (self->*Method)(static_cast<D>(std::get<int64_t>(arg.value)));
        else if constexpr (std::is_same_v<D, float>) (self->*Method)(std::get<float>(arg.value));
        else if constexpr (std::is_same_v<D, double>) (self->*Method)(std::get<double>(arg.value));
        else if constexpr (std::is_same_v<D, Vector3>) (self->*Method)(std::get<Vector3>(arg.value));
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

template <auto Getter>
struct GetterTraits;
template <typename T, typename R, R (T::*Getter)() const>
struct GetterTraits<Getter> {
    using Class = T;
    using Value = std::remove_cvref_t<R>;
};
template <typename T, typename R, R (T::*Getter)() const noexcept>
struct GetterTraits<Getter> {
    using Class = T;
    using Value = std::remove_cvref_t<R>;
};

template <auto Getter>
PropertyInfo MakeProperty(const char* name) {
    using T = typename GetterTraits<Getter>::Class;
    using V = typename GetterTraits<Getter>::Value;
    static_assert(std::is_base_of_v<Component, T>, "properties belong to components");
    PropertyInfo p;
    p.name = name;
    p.get = [](const Component* c, WriteContext& ctx) {
        const V& value = (static_cast<const T*>(c)->*Getter)();
        return FieldTraits<V>::Write(value, ctx);
    };
    return p;
}

template <typename T>
TypeInfo& RegisterType(const char* name) {
    TypeInfo& info = TypeRegistry::instance().GetOrAdd(typeid(T), name);
    if constexpr (std::is_base_of_v<Component, T>) {
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            info.create = []() -> Component* { return new T(); };
    } else {
        static_assert(std::is_default_constructible_v<T> && std::is_copy_assignable_v<T>,
                      "a data record is default-constructible and copyable");
        info.isRecord = true;
    }
    return info;
}

}  // namespace detail

// Registration from inside a class (see the file comment): Bind(TypeBuilder<T>&) adds entries one by one.
template <typename T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <auto Member>
    TypeBuilder& Field(const char* name) {
        info_.fields.push_back(detail::MakeField<Member>(name));
        return *this;
    }
    template <auto Getter>
    TypeBuilder& Property(const char* name) {
        info_.properties.push_back(detail::MakeProperty<Getter>(name));
        return *this;
    }
    template <auto M>
    TypeBuilder& Method(const char* name) {
        info_.methods.push_back(detail::MakeMethod<T, M>(name));
        return *this;
    }
    // Inherits the registered entries of a registered base component.
    template <typename B>
    TypeBuilder& Base(const char* baseName) {
        static_assert(std::is_base_of_v<Component, T> && std::is_base_of_v<B, T>, "bases are for components");
        info_.base = &detail::RegisterType<B>(baseName);
        return *this;
    }
    TypeInfo& info() { return info_; }

private:
    TypeInfo& info_;
};

}  // namespace engine

// ---- registration macros ---------------------------------------------------------------------------

#define FOAM_PP_CAT_(a, b) a##b
#define FOAM_PP_CAT(a, b) FOAM_PP_CAT_(a, b)
// FOAM_PP_FOR_EACH(m, c, a, b, ...) → m(c, a) m(c, b) ...; rescanned enough for 1,024 entries.
#define FOAM_PP_PARENS ()
#define FOAM_PP_EXPAND(...) FOAM_PP_EXPAND5(FOAM_PP_EXPAND5(FOAM_PP_EXPAND5(FOAM_PP_EXPAND5(__VA_ARGS__))))
#define FOAM_PP_EXPAND5(...) FOAM_PP_EXPAND4(FOAM_PP_EXPAND4(FOAM_PP_EXPAND4(FOAM_PP_EXPAND4(__VA_ARGS__))))
#define FOAM_PP_EXPAND4(...) FOAM_PP_EXPAND3(FOAM_PP_EXPAND3(FOAM_PP_EXPAND3(FOAM_PP_EXPAND3(__VA_ARGS__))))
#define FOAM_PP_EXPAND3(...) FOAM_PP_EXPAND2(FOAM_PP_EXPAND2(FOAM_PP_EXPAND2(FOAM_PP_EXPAND2(__VA_ARGS__))))
#define FOAM_PP_EXPAND2(...) FOAM_PP_EXPAND1(FOAM_PP_EXPAND1(FOAM_PP_EXPAND1(FOAM_PP_EXPAND1(__VA_ARGS__))))
#define FOAM_PP_EXPAND1(...) __VA_ARGS__
#define FOAM_PP_FOR_EACH(m, c, ...) __VA_OPT__(FOAM_PP_EXPAND(FOAM_PP_FOR_EACH_STEP(m, c, __VA_ARGS__)))
#define FOAM_PP_FOR_EACH_STEP(m, c, x, ...) m(c, x) __VA_OPT__(FOAM_PP_FOR_EACH_AGAIN FOAM_PP_PARENS(m, c, __VA_ARGS__))
#define FOAM_PP_FOR_EACH_AGAIN() FOAM_PP_FOR_EACH_STEP

#define FOAM_REFLECT_FIELD_(Class, field) info.fields.push_back(::engine::detail::MakeField<&Class::field>(#field));
#define FOAM_REFLECT_PROPERTY_(Class, getter) \
    info.properties.push_back(::engine::detail::MakeProperty<&Class::getter>(#getter));
#define FOAM_REFLECT_METHOD_(Class, method) \
    info.methods.push_back(::engine::detail::MakeMethod<Class, &Class::method>(#method));

// Registers a component or record type and its serialisable fields (none is fine: FOAM_REFLECT(Class)).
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

// Registers read-only properties of a component type: const getters, named as the getter.
#define FOAM_PROPERTIES(Class, ...)                                                   \
    namespace {                                                                       \
    [[maybe_unused]] const bool FOAM_PP_CAT(foam_properties_, __LINE__) = [] {        \
        [[maybe_unused]] auto& info = ::engine::detail::RegisterType<Class>(#Class); \
        FOAM_PP_FOR_EACH(FOAM_REFLECT_PROPERTY_, Class, __VA_ARGS__)                  \
        return true;                                                                  \
    }();                                                                              \
    }

// Registers a class through its static Bind(engine::TypeBuilder<Class>&), which may name private members.
#define FOAM_BIND(Class)                                                                                 \
    namespace {                                                                                          \
    [[maybe_unused]] const bool FOAM_PP_CAT(foam_bind_, __LINE__) = [] {                                 \
        ::engine::TypeBuilder<Class> foam_builder(::engine::detail::RegisterType<Class>(#Class));        \
        Class::Bind(foam_builder);                                                                       \
        return true;                                                                                     \
    }();                                                                                                 \
    }
