/*
 * Passes a component's queries on to its game object and a behaviour's timed work on to the world,
 * which also receives the behaviour itself where the call concerns an owner. Most of these calls
 * dereference gameObject_, which is null until GameObject::Attach sets it, so they must not be
 * used in a component's constructor.
 */
#include "engine/core/Component.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }
World& Component::world() const { return gameObject_->world(); }
const std::string& Component::name() const { return gameObject_->name(); }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(std::string_view t) const { return gameObject_->CompareTag(t); }

std::string_view Component::typeName() const { return typeInfo_ ? std::string_view(typeInfo_->name) : "Component"; }

// The null test makes this callable before attachment. The cast relies on isBehaviour() returning
// true only in classes derived from Behaviour.
bool Component::isActiveAndEnabled() const {
    if (!gameObject_ || !gameObject_->activeInHierarchy()) return false;
    if (isBehaviour()) return static_cast<const Behaviour*>(this)->enabled();
    return true;
}

// The base implementations only record that the class does not use the callback; the world then
// drops the component from that dispatch list for good.
void Component::Update() { unusedCallbacks_ |= kUpdate; }
// Bits accumulate: a class that overrides only Update ends up with 2 | 4 = 6.
void Component::LateUpdate() { unusedCallbacks_ |= kLateUpdate; }
void Component::FixedUpdate() { unusedCallbacks_ |= kFixedUpdate; }

void Behaviour::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    // The flag is already stored, so on an inactive object or a template the new value is kept and
    // only the notification to the world is skipped.
    if (!gameObject_ || !gameObject_->activeInHierarchy() || gameObject_->isTemplate()) return;
    if (value) world().EnableComponent(*this);
    else world().DisableComponent(*this);
}

CoroutineHandle Behaviour::StartCoroutine(Coroutine routine) { return world().StartCoroutine(*this, std::move(routine)); }
// Only the handle identifies the routine; this behaviour is not passed as owner.
void Behaviour::StopCoroutine(CoroutineHandle handle) { world().StopCoroutine(handle); }
void Behaviour::StopAllCoroutines() { world().StopAllCoroutines(*this); }
bool Behaviour::Invoke(std::string_view operation, float delay, const MessageArg& arg) {
    return world().Invoke(*this, operation, delay, arg);
}
bool Behaviour::InvokeRepeating(std::string_view operation, float firstDelay, float repeatRate, const MessageArg& arg) {
    return world().InvokeRepeating(*this, operation, firstDelay, repeatRate, arg);
}
void Behaviour::CancelInvoke() { world().CancelInvoke(*this); }
void Behaviour::CancelInvoke(std::string_view operation) { world().CancelInvoke(*this, operation); }
bool Behaviour::IsInvoking() const { return world().IsInvoking(*this); }
bool Behaviour::IsInvoking(std::string_view operation) const { return world().IsInvoking(*this, operation); }

}  // namespace engine
