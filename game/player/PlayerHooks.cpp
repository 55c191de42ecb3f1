/*
 * Free functions that pass the player's requests on to the advert seam, the event dispatcher and
 * the tween system, so the caller needs none of their headers.
 */
#include "game/player/PlayerHooks.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"
#include "game/events/EventDispatcher.h"
#include "game/player/ControlPlayer.h"
#include "game/state/GameSeams.h"

namespace PlayerHooks {

void RequestRewardAd(engine::World& world, const std::string& objectName, const std::string& method) {
    ADManagerSeam::ShowRewardAD(world, objectName, method);
}

void ShowInterstitialAd(engine::World& world) { ADManagerSeam::ShowBlackAd(world); }

void PostGameEvent(engine::World& world, int gate) {
    using Framework::EventID;
    static const EventID kGames[] = {EventID::Game1, EventID::Game2, EventID::Game3, EventID::Game4};
    // Keeps the index inside the table: gate 1 posts Game1 from slot 0, gate 4 posts Game4 from
    // slot 3, and 0 or 5 posts nothing.
    if (gate < 1 || gate > 4) return;
    Framework::EventDispatcher::Instance(world).PostEvent(kGames[gate - 1]);
}

void HitHideAndSeekBot(engine::GameObject&) {}

void MoveHeightNow(ControlPlayer& player) {
    engine::Transform& t = player.transform();
    engine::TweenSystem::Of(player.world()).MoveYTo(t, t.position().y, 0);
}

}  // namespace PlayerHooks
