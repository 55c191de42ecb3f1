// game/framework/GameEntry.h — the publisher framework's entry object: its components are reached
// through it (here only the minor-protection component).
#pragma once

#include "engine/core/Component.h"
#include "game/framework/Antiaddiction.h"

namespace Kelvanor {

class GameEntry final : public engine::Behaviour {
public:
    static engine::Ref<GameEntry> instance;  // the entry of the running game
    static Kelvanor::Antiaddiction* GetAntiaddiction();  // nullptr when there is no entry or no such component

    engine::Ref<Kelvanor::Antiaddiction> Antiaddiction;

protected:
    void Awake() override;
};

}  // namespace Kelvanor
