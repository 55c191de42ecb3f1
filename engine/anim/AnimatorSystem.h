// engine/anim/AnimatorSystem.h — advances every enabled Animator of a world once per frame.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/World.h"

namespace engine {

class Animator;

class AnimatorSystem final : public WorldService {
public:
    // The world's animator service, created on first use.
    static AnimatorSystem& Of(World& world);

    void PostUpdate(World& world, float dt) override;
    int order() const override { return 20; }  // after tweens (which may drive animator values)

    size_t animatorCount() const { return count_; }

private:
    friend class Animator;
    void Add(Animator& animator);
    void Remove(Animator& animator);

    std::vector<Animator*> animators_;  // null slots are compacted after each pass
    size_t count_ = 0;
    int depth_ = 0;
    bool dirty_ = false;
};

}  // namespace engine
