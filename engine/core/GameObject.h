// engine/core/GameObject.h — a named object in a scene with a transform and components.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Message.h"
#include "engine/core/Object.h"

namespace engine {

class Component;
class Transform;
class World;
class Scene;
struct TypeInfo;

class GameObject final : public Object {
public:
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag);
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer);  // 0..31; other values are clamped with a warning

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);

    Transform& transform() const { return *transform_; }
    World& world() const { return *world_; }
    Scene* scene() const;  // the scene it belongs to; the persistent scene for DontDestroyOnLoad objects
    bool isTemplate() const { return isTemplate_; }  // part of a loaded prefab, never awake

    // Adds a component; on an active object in a running world its Awake and OnEnable run at once.
    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        Attach(std::move(owned), FindTypeInfo<T>());
        return ref;
    }
    // Adds a component of a registered type by its factory (scene files).
    Component& AddComponent(const TypeInfo& type);

    template <typename T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    void GetComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Calls the named operation on every component that has it, in component order (see Message.h).
    // Returns the number of components that received it.
    int SendMessage(std::string_view operation, const MessageArg& arg = {});

private:
    friend class World;
    friend class Transform;
    friend class ObjectIndex;
    GameObject(World& world, std::string name);
    void Attach(std::unique_ptr<Component> component, const TypeInfo* type);
    template <typename T>
    static const TypeInfo* FindTypeInfo();
    static const TypeInfo* FindTypeInfoByTypeId(const std::type_info& id);

    World* world_ = nullptr;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    int sceneHandle_ = 0;
    size_t worldIndex_ = 0;  // slot in the world's object table
    int32_t tagSlot_ = -1;   // slot in the world's list of active objects with its tag
    void* tagList_ = nullptr;  // that list (owned by the world's ObjectIndex) while the tag stays
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool isTemplate_ = false;
    bool destroyRequested_ = false;
};

template <typename T>
const TypeInfo* GameObject::FindTypeInfo() {
    return FindTypeInfoByTypeId(typeid(T));
}

template <typename T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInParent() const {
    return gameObject_->template GetComponentInParent<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->template GetComponentInChildren<T>(includeInactive);
}

}  // namespace engine

// Transform completes the hierarchy templates declared here.
#include "engine/core/Transform.h"
