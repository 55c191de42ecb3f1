// game/minigames/hideandseek/TeleportPortal.h — the portals of hide and seek.
//
// The entry portal (isIn) builds the hide-and-seek map from its template under `minigameHolder`,
// switches the music, moves the player to the map's child 0 and arms the hammer. The exit portal
// stands inside the map: it removes the map it stands in, switches the music back, returns the player
// to GameManager.wayOutOfHideNSeek and takes the hammer away. Both show the full-screen advert. Only
// bodies tagged "Player" use a portal; anything else passes through.
#pragma once

#include "engine/core/Component.h"

class TeleportPortal final : public engine::Behaviour {
public:
    // The map this portal acts on: the one it built (entry), else the map instance it stands in
    // (the nearest HideNSeek above it). Null when there is none.
    engine::GameObject* FindMap() const;

    engine::Ref<engine::Transform> minigameHolder;  // the map is built under it
    engine::Ref<engine::GameObject> templateHNS;    // the map template
    bool isIn = true;                               // true: entry portal; false: exit portal
    engine::Ref<engine::GameObject> map;            // the map instance this portal built

    void OnTriggerEnter(engine::Collider& other) override;

private:
    void Enter(engine::GameObject& player);
    void Leave(engine::GameObject& player);
};
