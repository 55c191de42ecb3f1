// game/framework/GameEntry.h — the publisher framework's entry object: its components are reached
// through it (the minor-protection component, the advert component and the localisation).
//
// Each framework component registers itself here when it is created (the last one created wins, as
// with the game's other single instances); a destroyed one reads as absent.
#pragma once

#include "engine/core/Component.h"
#include "game/framework/Antiaddiction.h"

namespace Kelvanor {

class AdComponent;
class LocalizationComponent;

class GameEntry final : public engine::Behaviour {
public:
    static engine::Ref<GameEntry> instance;  // the entry of the running game
    static Kelvanor::Antiaddiction* GetAntiaddiction();  // nullptr when there is no entry or no such component

    // The framework's components; nullptr until one registered.
    static AdComponent* Ad();
    static LocalizationComponent* Localization();
    static void RegisterComponent(AdComponent& component);
    static void RegisterComponent(LocalizationComponent& component);

    engine::Ref<Kelvanor::Antiaddiction> Antiaddiction;

protected:
    void Awake() override;
};

}  // namespace Kelvanor
