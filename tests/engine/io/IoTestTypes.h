// Components and an asset type registered only for the io tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/core/World.h"

struct IoClip {
    std::string text;
};

namespace engine {
template <>
struct FieldTraits<std::shared_ptr<IoClip>> {
    // A value that is not a string fails before any load is tried. A failed load leaves v null and
    // reports the path that was asked for.
    static bool Read(std::shared_ptr<IoClip>& v, const Json& j, ReadContext& ctx) {
        if (!j.is_string()) {
            ctx.Error("expected a clip path");
            return false;
        }
        v = std::static_pointer_cast<IoClip>(ctx.LoadAsset(typeid(IoClip), j.get<std::string>()));
        if (!v) ctx.Error("clip '" + j.get<std::string>() + "' could not be loaded");
        return v != nullptr;
    }
    // Only the asset's path is written, never the clip's text.
    static Json Write(const std::shared_ptr<IoClip>& v, WriteContext& ctx) { return ctx.AssetPath(v.get()); }
};
}  // namespace engine

enum class IoMode : int32_t { A = 0, B = 1, C = 2 };
namespace engine {
FOAM_ENUM_VALUES(IoMode, A, B, C)
}  // namespace engine

class IoCollider final : public engine::Component {
public:
    engine::Vector3 size = engine::Vector3::one();
    bool isTrigger = false;
};

// Holds one field for each kind of value the io tests read and write. A new field must also be
// added to the FOAM_REFLECT list in the .cpp, or files cannot name it.
class IoStats final : public engine::Behaviour {
public:
    int count = 0;
    float speed = 1;
    bool flag = false;
    std::string label;
    IoMode mode = IoMode::A;
    engine::Vector3 offset;
    engine::Color tint;
    engine::LayerMask mask;
    std::vector<float> weights;
    std::shared_ptr<IoClip> clip;
    engine::Ref<engine::GameObject> target;
    engine::Ref<engine::Transform> aim;
    engine::Ref<IoStats> other;
    engine::Ref<IoCollider> collider;
    std::vector<engine::Ref<engine::Transform>> targets;
    engine::Ref<engine::GameObject> ammo;
    engine::Ref<IoStats> self;

    // Shared by all instances in the process and not reset here, so a test has to set it or
    // compare with an earlier value.
    static inline int awakes = 0;

protected:
    void Awake() override { ++awakes; }
};

void RegisterIoClipLoader();

// A stand-in for the UI's event bindings: a target object or component plus the operation to call.
struct IoBinding {
    engine::Ref<engine::Component> target;
    std::string operation;
};

namespace engine {
template <>
struct FieldTraits<IoBinding> {
    // Checks the shape and stores the operation at once, but leaves the target to a deferred
    // callback, since the object it names may not exist yet.
    static bool Read(IoBinding& v, const Json& j, ReadContext& ctx) {
        if (!j.is_object() || !j.contains("target") || !j["target"].is_string() || !j.contains("operation") ||
            !j["operation"].is_string()) {
            ctx.Error("expected {\"target\": \"@/Path\", \"operation\": \"Name\"}");
            return false;
        }
        v.operation = j["operation"].get<std::string>();
        // The callback keeps these plain pointers and may run after Read has returned, so the
        // binding and the context must stay alive and in place until then.
        IoBinding* slot = &v;
        ReadContext* context = &ctx;
        ctx.DeferReference(j["target"].get<std::string>(), [slot, context](Object* o) {
            if (auto* g = dynamic_cast<GameObject*>(o)) {
                // The first component whose type has the operation wins: a path to an object
                // carrying an IoButton, with "Click", binds to that IoButton. Components without
                // type information are passed over.
                for (auto& c : g->components())
                    if (c->typeInfo() && c->typeInfo()->FindMethod(slot->operation)) {
                        slot->target = c.get();
                        return true;
                    }
                context->Error("no component of '" + g->name() + "' has the operation " + slot->operation);
                return false;
            }
            // The cast also gives null when there is no object at all, so that case ends in the
            // same error as a missing operation.
            auto* c = dynamic_cast<Component*>(o);
            if (!c || !c->typeInfo() || !c->typeInfo()->FindMethod(slot->operation)) {
                context->Error("the target has no operation " + slot->operation);
                return false;
            }
            slot->target = c;
            return true;
        });
        // True means only that the JSON had the right shape; a bad target is reported later,
        // through the context.
        return true;
    }
    static Json Write(const IoBinding& v, WriteContext& ctx) {
        return Json{{"target", ctx.PathOf(v.target.get())}, {"operation", v.operation}};
    }
};
}  // namespace engine

class IoButton final : public engine::Behaviour {
public:
    IoBinding onClick;
    int clicks = 0;
    // Registered as a method in the .cpp, which is what lets a binding find it by name.
    void Click() { ++clicks; }
};
