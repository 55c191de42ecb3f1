#include "game/ui/LoadingScene.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/Image.h"

using namespace engine;

void LoadingScene::Start() {
    World& w = world();
    Scene* active = w.activeScene();
    int next = (active ? active->buildIndex() : -1) + 1;
    loadOperation = w.LoadSceneAsync(next);
    loadOperation->allowSceneActivation = false;

    // The operation, not this component, is captured: activation must be allowed even though this
    // screen is about to be unloaded by the very load it lets through.
    std::weak_ptr<AsyncOperation> op = loadOperation;
    auto allow = [op] {
        if (auto o = op.lock()) o->allowSceneActivation = true;
    };
    TweenSystem& tweens = TweenSystem::Of(w);
    if (image) {
        FillAmountTo(tweens, *image, 1, kFillTime).OnComplete(allow);
    } else {
        // Without a bar the wait is kept, so the game still starts.
        tweens.DelayedCall(kFillTime, allow);
    }
}

FOAM_REFLECT(LoadingScene, image)
