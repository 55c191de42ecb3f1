// game/pets/BotRandomSkins.h — dresses a bot in a random outfit each time it is enabled.
//
// `toc`, `ao` and `quan` are groups of alternative outfit parts (each direct child one variant); on
// every enable each group, in that order, shows one variant drawn from the world's random generator
// and hides the others. An empty or missing group is skipped.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
}

class BotRandomSkins final : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> toc;
    engine::Ref<engine::Transform> ao;
    engine::Ref<engine::Transform> quan;

protected:
    void OnEnable() override;
};
