// engine/core/Object.h — identity and weak references of engine objects.
//
// Every GameObject and Component is an Object. References between objects are Ref<T>: a weak handle
// that reads as empty once its target is destroyed ("if the target still exists" is `if (ref)`).
// A Ref never keeps its target alive and stays safe to hold after the whole world is gone.
//
// A Ref is a slot index and a generation into one process-wide table of handle slots; an object takes
// a slot the first time something refers to it, and gives it back, with its generation moved on, when
// it is destroyed. Making, copying and dropping a Ref touches no shared counter and allocates nothing.
#pragma once

#include <cstdint>
#include <type_traits>

namespace engine {

class Object;

namespace detail {

// The object a slot stands for while its generation matches the one a Ref holds.
struct HandleSlot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

// Slots live in chunks that never move or go away, so a slot read from any thread stays a slot.
inline constexpr uint32_t kHandleChunkBits = 16;
inline constexpr uint32_t kHandleChunkSize = 1u << kHandleChunkBits;
inline constexpr uint32_t kHandleMaxChunks = 1u << 12;  // up to 268 million objects referred to at once
extern HandleSlot* g_handleChunks[kHandleMaxChunks];

// Slot 0 is never handed out: it is the empty Ref.
inline Object* ResolveHandle(uint32_t slot, uint32_t generation) {
    if (slot == 0) return nullptr;
    const HandleSlot& s = g_handleChunks[slot >> kHandleChunkBits][slot & (kHandleChunkSize - 1)];
    return s.generation == generation ? s.object : nullptr;
}

}  // namespace detail

// What a Ref holds; slot 0 is no object.
struct ObjectHandle {
    uint32_t slot = 0;
    uint32_t generation = 0;
    // Distinct for every object that ever took a slot (while the slot's generations last: 2^32 uses).
    uint64_t key() const { return (static_cast<uint64_t>(slot) << 32) | generation; }
};

class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // False once destruction has been requested (Destroy) or carried out.
    bool alive() const { return alive_; }

    // The handle Refs to this object hold; empty once the object is no longer alive.
    ObjectHandle handle() const {
        if (!alive_) return {};
        if (handle_.slot == 0) AcquireHandle();
        return handle_;
    }

protected:
    // Called by the world when the object is destroyed: every Ref to it reads as empty from here on.
    void ReleaseHandle();
    bool alive_ = true;
    friend class World;

private:
    void AcquireHandle() const;
    mutable ObjectHandle handle_;
};

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) handle_ = static_cast<const Object*>(target)->handle();
    }
    Ref(T& target) : Ref(&target) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const { return static_cast<T*>(detail::ResolveHandle(handle_.slot, handle_.generation)); }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    void reset() { handle_ = {}; }
    // The handle as it was taken: it keeps naming the same (possibly since destroyed) object.
    ObjectHandle handle() const { return handle_; }

    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

private:
    ObjectHandle handle_;
};

}  // namespace engine
