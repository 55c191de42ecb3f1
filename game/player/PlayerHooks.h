// game/player/PlayerHooks.h — the calls the player makes into parts of the game that come later
// (adverts, hide and seek, the event bus by gate number) and into the tween service.
#pragma once

#include <string>

namespace engine {
class World;
class GameObject;
}  // namespace engine
class ControlPlayer;

namespace PlayerHooks {
// A rewarded advert whose reward calls `method` on every component of the object named `objectName`
// (through the advert facade's seam: until the advert layer exists nothing is shown, no reward arrives).
void RequestRewardAd(engine::World& world, const std::string& objectName, const std::string& method);
// An interstitial advert; nothing until the advert layer exists.
void ShowInterstitialAd(engine::World& world);
// Posts EventID.Game1 … Game4 for gate `gate` (1..4).
void PostGameEvent(engine::World& world, int gate);
// GotHit on the hide-and-seek bot of `enemy` when it is not dead; nothing until that mini-game exists.
void HitHideAndSeekBot(engine::GameObject& enemy);
// A zero-length tween of the character's height to its current height (it settles the mover after a
// size change).
void MoveHeightNow(ControlPlayer& player);
}  // namespace PlayerHooks
