// engine/core/Object.h — identity and weak references of engine objects.
//
// Every GameObject and Component is an Object. References between objects are Ref<T>: a weak handle
// that reads as empty once its target is destroyed ("if the target still exists" is `if (ref)`).
// A Ref never keeps its target alive and stays safe to hold after the whole world is gone.
#pragma once

#include <memory>
#include <type_traits>

namespace engine {

class Object;

namespace detail {
// Shared between an object and the Refs to it; the object clears `object` when it dies.
struct Anchor {
    Object* object = nullptr;
};
}  // namespace detail

class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // False once destruction has been requested (Destroy) or carried out.
    bool alive() const { return alive_; }

    const std::shared_ptr<detail::Anchor>& anchor() const;

protected:
    // Called by the world when the object is destroyed: every Ref to it reads as empty from here on.
    void ReleaseAnchor();
    bool alive_ = true;
    friend class World;

private:
    mutable std::shared_ptr<detail::Anchor> anchor_;
};

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) anchor_ = static_cast<const Object*>(target)->anchor();
    }
    Ref(T& target) : Ref(&target) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const {
        if (!anchor_ || !anchor_->object) return nullptr;
        return static_cast<T*>(anchor_->object);
    }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    void reset() { anchor_.reset(); }

    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

private:
    std::shared_ptr<detail::Anchor> anchor_;
};

}  // namespace engine
