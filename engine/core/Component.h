// engine/core/Component.h — the base of everything attached to a GameObject.
//
// Components receive the lifecycle callbacks below, all optional overrides. The world keeps one
// dispatch list per per-frame callback (Update, LateUpdate, FixedUpdate); a component that does not
// override one is dropped from that list after its first visit and never visited for it again, so idle
// components cost nothing per frame. Callbacks must not call the base implementation.
//
// Order in a frame: input → fixed steps (FixedUpdate, physics step, contact callbacks) → Update →
// timed routines and scheduled calls → tweens → LateUpdate → end-of-frame destruction → render.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/Message.h"
#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Transform;
class World;
class Collider;
struct Collision;
struct ControllerColliderHit;
struct TypeInfo;

class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    World& world() const;
    const std::string& name() const;  // the object's name
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    // The registered type (fields and named operations), or nullptr for an unregistered class.
    const TypeInfo* typeInfo() const { return typeInfo_; }
    // "Type" as registered, or "Component" for an unregistered class.
    std::string_view typeName() const;

    // Behaviours can be switched off; plain components are always enabled.
    virtual bool isBehaviour() const { return false; }
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    template <typename T>
    T* GetComponent() const;
    template <typename T>
    T* GetComponentInParent() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;

protected:
    Component() = default;

    // Lifecycle callbacks (see the table in the file comment of World.h).
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update();
    virtual void LateUpdate();
    virtual void FixedUpdate();
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}

public:
    // Contact callbacks, called by the physics service. Data passed in lives only during the call.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(Collision& /*collision*/) {}
    virtual void OnCollisionStay(Collision& /*collision*/) {}
    virtual void OnCollisionExit(Collision& /*collision*/) {}
    virtual void OnControllerColliderHit(ControllerColliderHit& /*hit*/) {}

private:
    // Which per-frame callbacks turned out not to be overridden (the world's dispatch lists).
    enum CallbackBit : uint8_t { kUpdate = 1, kLateUpdate = 2, kFixedUpdate = 4 };

    friend class World;
    friend class GameObject;
    friend class Behaviour;
    friend class ObjectIndex;
    GameObject* gameObject_ = nullptr;
    const TypeInfo* typeInfo_ = nullptr;
    uint8_t unusedCallbacks_ = 0;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable delivered and not yet matched by OnDisable
    bool startQueued_ = false;
    int32_t listSlot_[3] = {-1, -1, -1};  // index in the Update / LateUpdate / FixedUpdate lists
    int32_t indexSlot_[2] = {-1, -1};     // slot in the world's lists of its type: all, active
    void* indexLists_ = nullptr;          // those lists (owned by the world's ObjectIndex)
};

class Behaviour : public Component {
public:
    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isBehaviour() const override { return true; }

    // Timed routines owned by this behaviour (see Coroutine.h).
    CoroutineHandle StartCoroutine(Coroutine routine);
    void StopCoroutine(CoroutineHandle handle);
    void StopAllCoroutines();
    // Scheduled calls of this behaviour's registered operations.
    bool Invoke(std::string_view operation, float delay, const MessageArg& arg = {});
    bool InvokeRepeating(std::string_view operation, float firstDelay, float repeatRate, const MessageArg& arg = {});
    void CancelInvoke();
    void CancelInvoke(std::string_view operation);
    bool IsInvoking() const;
    bool IsInvoking(std::string_view operation) const;

private:
    friend class World;
    bool enabled_ = true;
};

}  // namespace engine

// GameObject completes the templates declared here.
#include "engine/core/GameObject.h"
