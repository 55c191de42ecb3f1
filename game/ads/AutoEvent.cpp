#include "game/ads/AutoEvent.h"

#include <random>

#include "game/ads/AdComponent.h"
#include "game/ads/AdEventManager.h"
#include "game/framework/GameEntry.h"

namespace AdEvent {

AutoEvent::AutoEvent() : EventId(NewGuid()) {}

AutoEvent::AutoEvent(std::function<void()> action) : EventId(NewGuid()), Action(std::move(action)) {}

std::string AutoEvent::NewGuid() {
    // Event ids must not repeat within a run; they are not secrets, so a seeded generator will do.
    static std::mt19937_64 generator{std::random_device{}()};
    static constexpr char Hex[] = "0123456789abcdef";
    std::string id;
    id.reserve(36);
    uint64_t bits[2] = {generator(), generator()};
    // Version 4, variant 1, as a random GUID carries them.
    bits[0] = (bits[0] & ~0xF000ull) | 0x4000ull;
    bits[1] = (bits[1] & ~(0xC000ull << 48)) | (0x8000ull << 48);
    for (int i = 0; i < 32; ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20) id += '-';
        uint64_t word = bits[i / 16];
        id += Hex[(word >> (60 - 4 * (i % 16))) & 0xF];
    }
    return id;
}

void AutoEvent::Release() { AdEventManager::ReleaseEvent(EventId); }

void AutoEvent::PostEvent() {
    if (Kelvanor::AdComponent* ad = Kelvanor::GameEntry::Ad()) ad->ShowRewardedVideoAd({EventId});
}

}  // namespace AdEvent
