/*
 * Polls the development host once a frame and copies its current overlay into the panel; nothing
 * is kept here between frames, so the host alone decides what is showing.
 */
#include "game/platform/DevelopmentHostOverlay.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/host/DevelopmentHost.h"
#include "engine/host/HostService.h"
#include "engine/ui/Text.h"

namespace {

engine::host::DevelopmentHost* DevHost(engine::World& world) {
    auto* service = world.GetService<engine::host::HostService>();
    if (!service || !service->hasHost()) return nullptr;
    // Gives null for any other kind of host, which keeps the panel hidden there.
    return dynamic_cast<engine::host::DevelopmentHost*>(&service->host());
}

}  // namespace

void DevelopmentHostOverlay::Update() {
    engine::host::DevelopmentHost* host = DevHost(world());
    const auto* overlay = host && host->overlay() ? &*host->overlay() : nullptr;
    // SetActive is called only when the state has to change, not on every frame.
    if (panel && panel->activeSelf() != (overlay != nullptr)) panel->SetActive(overlay != nullptr);
    if (!overlay) return;
    if (title) title->text = overlay->title + "（开发用模拟）";
    if (countdown) {
        // Rounded up, so 4.2 s left reads 5s and 0s appears only once the time is used up.
        countdown->text = overlay->rewarded
                              ? "看完即可领取奖励：" + std::to_string(static_cast<int>(std::ceil(overlay->remaining))) + "s"
                              : "点击右上角关闭";
    }
}

void DevelopmentHostOverlay::Close() {
    if (engine::host::DevelopmentHost* host = DevHost(world())) host->CloseOverlay();
}

FOAM_REFLECT(DevelopmentHostOverlay, panel, title, countdown)
FOAM_METHODS(DevelopmentHostOverlay, Close)
