/*
 * Takes the player into a newly built map and back out again. OnTriggerEnter filters for the
 * player and lets isIn choose between Enter and Leave; both deal with the map first, then the
 * music, the player and the hammer, and finish with the advert. Enter keeps its instance in map
 * for the next visit, while Leave asks FindMap.
 */
#include "game/minigames/hideandseek/TeleportPortal.h"

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/ads/AdService.h"
#include "game/audio/GlobalAudioPlayer.h"
#include "game/economy/GameManager.h"
#include "game/minigames/hideandseek/HideNSeek.h"
#include "game/player/ControlPlayer.h"

using namespace engine;

GameObject* TeleportPortal::FindMap() const {
    if (map) return map.get();
    if (HideNSeek* game = GetComponentInParent<HideNSeek>()) return &game->gameObject();
    return nullptr;
}

void TeleportPortal::OnTriggerEnter(Collider& other) {
    GameObject& body = other.gameObject();
    if (!body.CompareTag("Player")) return;
    if (isIn)
        Enter(body);
    else
        Leave(body);
}

void TeleportPortal::Enter(GameObject& player) {
    // Checked before anything changes, so a portal without a template leaves the old map, the
    // music and the player as they were.
    if (!templateHNS) {
        LogWarning("TeleportPortal '" + World::PathOf(gameObject()) + "': no map template (templateHNS)");
        return;
    }
    World& w = world();
    // A map left from an earlier visit (the player died in it and came back) goes first: two maps
    // in one place would double the bots and the spots.
    if (map) {
        map->SetActive(false);  // out of every search at once, removed at the end of the frame
        w.Destroy(map.get());
    }
    GameObject& built = w.Instantiate(*templateHNS, minigameHolder.get());
    map = &built;
    GlobalAudioPlayer::PlayMusic("BGMHNS");
    ControlPlayer* control = player.GetComponent<ControlPlayer>();
    if (control) {
        // A map without children has no arrival point: the player stays in place but still gets
        // the hammer.
        if (built.transform().childCount() > 0) control->Teleport(built.transform().GetChild(0).position());
        control->ResetCamTargetRotation();
        control->HammerToggle(true);
    }
    AdService::Of(w).ShowBlackAd();
}

void TeleportPortal::Leave(GameObject& player) {
    World& w = world();
    // Removal waits for the end of the frame, so a portal standing inside this map can still
    // finish the steps below.
    if (GameObject* built = FindMap()) w.Destroy(built);
    map = nullptr;
    GlobalAudioPlayer::PlayMusic("BGM");
    if (ControlPlayer* control = player.GetComponent<ControlPlayer>()) {
        GameManager* gm = GameManager::instance.get();
        // Without a way out the player is not moved, yet the music and the hammer still change
        // back.
        if (gm && gm->wayOutOfHideNSeek)
            control->Teleport(gm->wayOutOfHideNSeek->position());
        else
            LogWarning("TeleportPortal '" + World::PathOf(gameObject()) + "': no way out (GameManager.wayOutOfHideNSeek)");
        control->HammerToggle(false);
    }
    AdService::Of(w).ShowBlackAd();
}

FOAM_REFLECT(TeleportPortal, minigameHolder, templateHNS, isIn, map)
