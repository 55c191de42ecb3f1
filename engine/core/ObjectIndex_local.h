// engine/core/ObjectIndex_local.h — engine-internal: the world's index of objects by tag and of
// components by concrete type, kept in step by the world as objects activate, change tag, gain or
// lose components and are destroyed, so queries cost what they return rather than the scene's size.
//
// Every list keeps the order in which its entries joined: a tag's list and a type's active list in the
// order objects last became active in the hierarchy (a loaded scene's objects in file order, parents
// before children), a type's full list in the order components were added. Leaving marks a slot empty;
// lists are compacted once half of them is empty.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

class Component;
class GameObject;

class ObjectIndex final {
public:
    // Tags: active objects only.
    void AddTagged(GameObject& object);
    void RemoveTagged(GameObject& object);
    void ForgetTag(GameObject& object);  // before the tag changes
    GameObject* FirstWithTag(std::string_view tag) const;
    void CollectWithTag(std::string_view tag, std::vector<GameObject*>& out) const;

    // Components of objects outside templates; `active` lists those whose object is active.
    void AddComponent(Component& c, bool active);
    void SetComponentActive(Component& c, bool active);
    void RemoveComponent(Component& c);
    // Components whose concrete type `cast` converts to the queried type, converted, in join order
    // across every matching type; stops after `limit`. The conversion is worked out once per concrete
    // type: within objects of one complete type a base sits at a fixed offset.
    void Collect(std::type_index query, void* (*cast)(Component*), bool includeInactive, size_t limit,
                 std::vector<void*>& out) const;

    void Clear();

private:
    template <typename T>
    struct List {
        struct Entry {
            T* item;
            uint64_t seq;
        };
        std::vector<Entry> entries;
        size_t empty = 0;
    };
    struct TypeLists {
        List<Component> all, active;
    };
    struct Match {
        TypeLists* lists;
        std::ptrdiff_t offset;  // from the Component to the queried type
    };
    struct QueryCache {
        std::vector<Match> matching;
        std::vector<TypeLists*> unchecked;  // types with no component to test when last asked
        size_t typesSeen = 0;
    };
    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };

    template <typename T, typename SlotOf>
    static int32_t Append(List<T>& list, T* item, uint64_t seq, SlotOf slotOf);
    template <typename T, typename SlotOf>
    static void Erase(List<T>& list, int32_t slot, SlotOf slotOf);

    std::unordered_map<std::string, List<GameObject>, StringHash, std::equal_to<>> tags_;
    std::unordered_map<std::type_index, TypeLists> types_;
    std::vector<TypeLists*> typeOrder_;  // in order of first appearance
    mutable std::unordered_map<std::type_index, QueryCache> queries_;
    uint64_t nextSeq_ = 0;
    // Lookups skipped for the tag and the types seen last.
    const std::string* lastTag_ = nullptr;
    List<GameObject>* lastTagList_ = nullptr;
    std::array<std::pair<std::type_index, TypeLists*>, 4> recentTypes_{
        {{typeid(void), nullptr}, {typeid(void), nullptr}, {typeid(void), nullptr}, {typeid(void), nullptr}}};
    size_t nextRecent_ = 0;
};

}  // namespace engine
