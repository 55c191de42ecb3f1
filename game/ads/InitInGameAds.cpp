/*
 * Keeps the camera for in-game adverts and logs its name at start and at each change. A null
 * camera is accepted: it is stored and logged as "none".
 */
#include "game/ads/InitInGameAds.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/render/Camera.h"

void InitInGameAds::Start() {
    engine::Log("in-game adverts: camera {}", mainCamera ? mainCamera->name() : std::string("none"));
}

void InitInGameAds::OnGamePhaseChange(engine::Camera* newCamera) {
    mainCamera = newCamera;
    engine::Log("in-game adverts: camera {}", newCamera ? newCamera->name() : std::string("none"));
}

FOAM_REFLECT(InitInGameAds, mainCamera)
FOAM_METHODS(InitInGameAds, OnGamePhaseChange)
