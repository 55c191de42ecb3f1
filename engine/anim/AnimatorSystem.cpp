#include "engine/anim/AnimatorSystem.h"

#include <algorithm>

#include "engine/anim/Animator.h"

namespace engine {

AnimatorSystem& AnimatorSystem::Of(World& world) {
    if (auto* s = world.GetService<AnimatorSystem>()) return *s;
    return world.AddService(std::make_unique<AnimatorSystem>());
}

void AnimatorSystem::Add(Animator& animator) {
    animators_.push_back(&animator);
    ++count_;
}

void AnimatorSystem::Remove(Animator& animator) {
    auto it = std::find(animators_.begin(), animators_.end(), &animator);
    if (it == animators_.end()) return;
    --count_;
    if (depth_ > 0) {
        *it = nullptr;  // an event handler disabled an animator during the pass
        dirty_ = true;
    } else {
        // Order of advance follows enabling order; swap-remove would reorder event delivery.
        animators_.erase(it);
    }
}

void AnimatorSystem::PostUpdate(World&, float dt) {
    ++depth_;
    size_t n = animators_.size();  // animators enabled during the pass start next frame
    for (size_t i = 0; i < n; ++i)
        if (Animator* a = animators_[i]) a->Advance(dt);
    if (--depth_ == 0 && dirty_) {
        animators_.erase(std::remove(animators_.begin(), animators_.end(), nullptr), animators_.end());
        dirty_ = false;
    }
}

}  // namespace engine
