// game/ui/LoadingScene.h — the loading screen: loads the next scene of the build list in the
// background with activation held, fills the progress image over 3.5 s, then lets the scene activate.
// The screen therefore lasts at least 3.5 s, longer when the load takes longer.
#pragma once

#include <memory>

#include "engine/core/Component.h"

namespace engine {
class AsyncOperation;
class Image;
}  // namespace engine

class LoadingScene final : public engine::Behaviour {
public:
    static constexpr float kFillTime = 3.5f;  // seconds

    engine::Ref<engine::Image> image;                      // the progress bar
    std::shared_ptr<engine::AsyncOperation> loadOperation;  // the running load (not saved)

protected:
    void Start() override;
};
