/*
 * Looks up a world's advert service and, when there is none, installs the null one, so callers get
 * a reference without a check.
 */
#include "game/ads/AdService.h"

#include "game/ads/NullAdService.h"

AdService& AdService::Of(engine::World& world) {
    if (auto* s = world.GetService<AdService>()) return *s;
    return Install(world, std::make_unique<NullAdService>(world));
}

AdService& AdService::Install(engine::World& world, std::unique_ptr<AdService> service) {
    return world.AddService<AdService>(std::move(service));
}
