/*
 * Keeps lists of objects per tag and of components per concrete type, and answers queries by
 * walking those lists in join order. Each member stores its own slot in a list, with -1 for not
 * listed, so joining and leaving need no search; Erase rewrites those slots when it compacts a
 * list. Sequence numbers from one shared counter let Collect merge the lists of several types.
 * Members also hold a pointer to their list, which works because unordered_map elements stay in
 * place when the map grows.
 */
#include "engine/core/ObjectIndex_local.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine {

// Entries join only at the end and with a rising seq, so a list stays sorted by seq, which the
// merge in Collect depends on. The caller must store the returned index in the item's slot.
template <typename T, typename SlotOf>
int32_t ObjectIndex::Append(List<T>& list, T* item, uint64_t seq, SlotOf slotOf) {
    (void)slotOf;
    list.entries.push_back({item, seq});
    return static_cast<int32_t>(list.entries.size() - 1);
}

// The caller sets the item's own slot to -1 first, as only the survivors get a new slot here. With
// four entries, the first removal leaves a hole and the second (2 * 2 is not below 4) moves the
// remaining two to slots 0 and 1, in their old order.
template <typename T, typename SlotOf>
void ObjectIndex::Erase(List<T>& list, int32_t slot, SlotOf slotOf) {
    if (slot < 0 || static_cast<size_t>(slot) >= list.entries.size()) return;
    list.entries[static_cast<size_t>(slot)].item = nullptr;
    ++list.empty;
    if (list.empty * 2 < list.entries.size()) return;
    size_t w = 0;
    for (auto& e : list.entries) {
        if (!e.item) continue;
        slotOf(e.item) = static_cast<int32_t>(w);
        list.entries[w++] = e;
    }
    list.entries.resize(w);
    list.empty = 0;
}

// ---- tags ----

void ObjectIndex::AddTagged(GameObject& object) {
    if (object.tagSlot_ >= 0) return;
    // The pointer is kept through RemoveTagged, so an object that comes back with the same tag
    // needs no lookup. ForgetTag must run before the tag changes, or the object would rejoin the
    // old tag's list.
    auto* list = static_cast<List<GameObject>*>(object.tagList_);
    if (!list && lastTag_ && *lastTag_ == object.tag_) list = lastTagList_;
    if (!list) {
        auto it = tags_.find(std::string_view(object.tag_));
        if (it == tags_.end()) it = tags_.emplace(object.tag_, List<GameObject>{}).first;
        list = &it->second;
        lastTag_ = &it->first;
        lastTagList_ = list;
    }
    object.tagList_ = list;
    object.tagSlot_ = Append(*list, &object, ++nextSeq_, [](GameObject* g) -> int32_t& { return g->tagSlot_; });
}

void ObjectIndex::RemoveTagged(GameObject& object) {
    if (object.tagSlot_ >= 0) {
        int32_t slot = object.tagSlot_;
        object.tagSlot_ = -1;
        Erase(*static_cast<List<GameObject>*>(object.tagList_), slot,
              [](GameObject* g) -> int32_t& { return g->tagSlot_; });
    }
}

void ObjectIndex::ForgetTag(GameObject& object) {
    RemoveTagged(object);
    object.tagList_ = nullptr;
}

GameObject* ObjectIndex::FirstWithTag(std::string_view tag) const {
    auto it = tags_.find(tag);
    if (it == tags_.end()) return nullptr;
    for (const auto& e : it->second.entries)
        if (e.item) return e.item;
    return nullptr;
}

void ObjectIndex::CollectWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
    auto it = tags_.find(tag);
    if (it == tags_.end()) return;
    out.reserve(out.size() + it->second.entries.size() - it->second.empty);
    for (const auto& e : it->second.entries)
        if (e.item) out.push_back(e.item);
}

// ---- component types ----

void ObjectIndex::AddComponent(Component& c, bool active) {
    if (c.indexSlot_[0] >= 0) return;
    // Objects come with the same few types in a row (a transform, then the same components).
    std::type_index type(typeid(c));
    TypeLists* lists = nullptr;
    for (auto& [t, l] : recentTypes_)
        if (l && t == type) lists = l;
    if (!lists) {
        auto it = types_.find(type);
        if (it == types_.end()) {
            it = types_.emplace(type, TypeLists{}).first;
            typeOrder_.push_back(&it->second);
        }
        lists = &it->second;
        recentTypes_[nextRecent_] = {type, lists};
        nextRecent_ = (nextRecent_ + 1) % recentTypes_.size();
    }
    c.indexLists_ = lists;
    c.indexSlot_[0] = Append(lists->all, &c, ++nextSeq_, [](Component* x) -> int32_t& { return x->indexSlot_[0]; });
    if (active) SetComponentActive(c, true);
}

// Becoming active again takes a new seq, so the component goes to the end of the active list while
// its place in the full list stays.
void ObjectIndex::SetComponentActive(Component& c, bool active) {
    if (c.indexSlot_[0] < 0 || (c.indexSlot_[1] >= 0) == active) return;
    auto& lists = *static_cast<TypeLists*>(c.indexLists_);
    auto slotOf = [](Component* x) -> int32_t& { return x->indexSlot_[1]; };
    if (active) {
        c.indexSlot_[1] = Append(lists.active, &c, ++nextSeq_, slotOf);
    } else {
        int32_t slot = c.indexSlot_[1];
        c.indexSlot_[1] = -1;
        Erase(lists.active, slot, slotOf);
    }
}

void ObjectIndex::RemoveComponent(Component& c) {
    if (c.indexSlot_[0] < 0) return;
    // This must come first: once indexSlot_[0] is -1, SetComponentActive returns at once and the
    // active list would keep the pointer.
    SetComponentActive(c, false);
    int32_t slot = c.indexSlot_[0];
    c.indexSlot_[0] = -1;
    Erase(static_cast<TypeLists*>(c.indexLists_)->all, slot, [](Component* x) -> int32_t& { return x->indexSlot_[0]; });
    c.indexLists_ = nullptr;
}

void ObjectIndex::Collect(std::type_index query, void* (*cast)(Component*), bool includeInactive, size_t limit,
                          std::vector<void*>& out) const {
    // Which concrete types answer this query: tested once per type, on any component of it.
    QueryCache& cache = queries_[query];
    for (; cache.typesSeen < typeOrder_.size(); ++cache.typesSeen) cache.unchecked.push_back(typeOrder_[cache.typesSeen]);
    for (size_t i = 0; i < cache.unchecked.size();) {
        TypeLists* t = cache.unchecked[i];
        Component* sample = nullptr;
        for (const auto& e : t->all.entries)
            if ((sample = e.item)) break;
        if (!sample) {
            ++i;
            continue;
        }
        if (void* as = cast(sample))
            cache.matching.push_back({t, static_cast<char*>(as) - reinterpret_cast<char*>(sample)});
        // The last type moves into this place, so i does not advance. A type whose cast gave null
        // is dropped too and not tested again for this query.
        cache.unchecked[i] = cache.unchecked.back();
        cache.unchecked.pop_back();
    }

    struct Run {
        const List<Component>* list;
        std::ptrdiff_t offset;
        size_t pos;
    };
    std::vector<Run> runs;
    for (const Match& m : cache.matching) {
        const List<Component>& l = includeInactive ? m.lists->all : m.lists->active;
        if (l.entries.size() > l.empty) runs.push_back({&l, m.offset, 0});
    }
    auto converted = [](Component* c, std::ptrdiff_t offset) -> void* { return reinterpret_cast<char*>(c) + offset; };
    if (runs.size() == 1 && limit == SIZE_MAX) {
        out.reserve(out.size() + runs[0].list->entries.size() - runs[0].list->empty);
        for (const auto& e : runs[0].list->entries)
            if (e.item) out.push_back(converted(e.item, runs[0].offset));
        return;
    }
    // Several types: merge their lists by join order.
    while (out.size() < limit) {
        // Takes the lowest seq among the list heads: lists holding 3, 8 and 5 come out as 3, 5, 8.
        // Entries already in out count towards limit.
        Run* best = nullptr;
        for (Run& r : runs) {
            auto& entries = r.list->entries;
            while (r.pos < entries.size() && !entries[r.pos].item) ++r.pos;
            if (r.pos < entries.size() && (!best || entries[r.pos].seq < best->list->entries[best->pos].seq)) best = &r;
        }
        if (!best) break;
        out.push_back(converted(best->list->entries[best->pos].item, best->offset));
        ++best->pos;
    }
}

// lastTag_ points at a key inside tags_ and recentTypes_ at values of types_, so they are reset
// together with the maps. nextSeq_ keeps rising.
void ObjectIndex::Clear() {
    lastTag_ = nullptr;
    lastTagList_ = nullptr;
    recentTypes_.fill({typeid(void), nullptr});
    tags_.clear();
    types_.clear();
    typeOrder_.clear();
    queries_.clear();
}

}  // namespace engine
