#include "engine/core/Object.h"

#include <cstdlib>
#include <limits>
#include <mutex>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

namespace detail {
HandleSlot* g_handleChunks[kHandleMaxChunks] = {};
}  // namespace detail

namespace {

// The slots given back, to be handed out again. Taking and giving back a slot is locked, so objects
// may be made and destroyed on any thread; reading a slot is not.
// Never destroyed: objects that outlive static destruction still give their slots back.
struct HandleTable {
    std::mutex mutex;
    std::vector<uint32_t> free;
    uint32_t used = 1;  // slot 0 is the empty handle
};

HandleTable& Table() {
    static HandleTable* table = new HandleTable();
    return *table;
}

detail::HandleSlot& SlotAt(uint32_t slot) {
    return detail::g_handleChunks[slot >> detail::kHandleChunkBits][slot & (detail::kHandleChunkSize - 1)];
}

}  // namespace

Object::~Object() { ReleaseHandle(); }

void Object::AcquireHandle() const {
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    uint32_t slot;
    if (!table.free.empty()) {
        slot = table.free.back();
        table.free.pop_back();
    } else {
        slot = table.used;
        uint32_t chunk = slot >> detail::kHandleChunkBits;
        if (chunk >= detail::kHandleMaxChunks) {
            LogError("engine: more objects referred to at once than the handle table holds");
            std::abort();
        }
        if (!detail::g_handleChunks[chunk]) detail::g_handleChunks[chunk] = new detail::HandleSlot[detail::kHandleChunkSize];
        ++table.used;
    }
    detail::HandleSlot& s = SlotAt(slot);
    s.object = const_cast<Object*>(this);
    handle_ = {slot, s.generation};
}

void Object::ReleaseHandle() {
    alive_ = false;
    if (handle_.slot == 0) return;
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    detail::HandleSlot& s = SlotAt(handle_.slot);
    s.object = nullptr;
    // A slot whose generations are used up is retired, so an old Ref can never name a new object.
    if (s.generation != std::numeric_limits<uint32_t>::max()) {
        ++s.generation;
        table.free.push_back(handle_.slot);
    }
    handle_ = {};
}

}  // namespace engine
