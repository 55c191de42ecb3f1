// game/ads/InitInGameAds.h — starts the in-game advertising (adverts placed in the 3D world) with the
// camera that sees them. This build carries no in-game advertising package: the camera is kept and
// logged, so a package can take it over without a change to the scene.
#pragma once

#include "engine/core/Component.h"

namespace engine {
class Camera;
}

class InitInGameAds final : public engine::Behaviour {
public:
    // The camera changes with the game phase (the hide-and-seek map has its own).
    void OnGamePhaseChange(engine::Camera* newCamera);

    engine::Ref<engine::Camera> mainCamera;

protected:
    void Start() override;
};
