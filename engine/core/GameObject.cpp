/*
 * Changes an object's state and tells the world or the transform about it, so that what they keep
 * about the object can follow. The setters return early when the value is unchanged, which avoids
 * needless notifications. Components are owned here, and each one enters through Attach.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"

namespace engine {

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
    // Layer 40 becomes 31 and -3 becomes 0; the comparison below then uses the clamped value.
    if (layer < 0 || layer > 31) {
        LogWarning("GameObject '{}': layer {} is outside 0..31, clamped", name_, layer);
        layer = layer < 0 ? 0 : 31;
    }
    if (layer == layer_) return;
    layer_ = layer;
    if (transform_) transform_->NotePhysicsChange();
}

void GameObject::SetTag(std::string tag) {
    if (tag == tag_) return;
    // Called while tag_ still holds the old tag; OnTagChanged follows once the new one is in
    // place.
    world_->OnTagChanging(*this);
    tag_ = std::move(tag);
    world_->OnTagChanged(*this);
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    world_->RefreshActiveInHierarchy(*this, true);
}

Scene* GameObject::scene() const { return world_->FindScene(sceneHandle_); }

Component& GameObject::AddComponent(const TypeInfo& type) {
    FOAM_ASSERT(type.create);
    std::unique_ptr<Component> c(type.create());
    Component& ref = *c;
    Attach(std::move(c), &type);
    return ref;
}

void GameObject::Attach(std::unique_ptr<Component> component, const TypeInfo* type) {
    Component& c = *component;
    // Both pointers are set before the world hears of the component, because its callbacks may use
    // them.
    c.gameObject_ = this;
    c.typeInfo_ = type;
    components_.push_back(std::move(component));
    world_->OnComponentAttached(c);
}

const TypeInfo* GameObject::FindTypeInfoByTypeId(const std::type_info& id) {
    return TypeRegistry::instance().Find(std::type_index(id));
}

int GameObject::SendMessage(std::string_view operation, const MessageArg& arg) {
    int received = 0;
    // Index loop: an operation may add components to this object.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        const TypeInfo* info = c->typeInfo();
        if (!info || !info->FindMethod(operation)) continue;
        // Only calls that InvokeMethod reports as successful are counted.
        if (InvokeMethod(*c, operation, arg)) ++received;
    }
    return received;
}

}  // namespace engine
