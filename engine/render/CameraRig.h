// engine/render/CameraRig.h — the world service that moves the main camera to the live virtual camera.
//
// Runs in PostLateUpdate, before the audio listener and the renderer read the camera (order -100).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/World.h"

namespace engine {

class VirtualCamera;

class CameraRig final : public WorldService {
public:
    static CameraRig& Of(World& world);
    ~CameraRig() override;

    void PostLateUpdate(World& world, float dt) override;
    int order() const override { return -100; }

    // The virtual camera that drove the main camera last frame (nullptr: none).
    VirtualCamera* liveCamera() const { return live_; }
    // Places the cameras now (tests; the frame loop calls it after LateUpdate).
    void UpdateCameras(World& world, float dt);

    void Add(VirtualCamera& vcam);
    void Remove(VirtualCamera& vcam);

private:
    std::vector<VirtualCamera*> cameras_;
    VirtualCamera* live_ = nullptr;
    uint64_t nextStamp_ = 1;
};

}  // namespace engine
