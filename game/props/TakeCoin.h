// game/props/TakeCoin.h — a coin that pays `amount` into the balance when the player touches it.
//
// The coin's visible model is its child 0: taking the coin hides it, and a coin whose model is
// hidden pays nothing, so each coin pays once. The coin object goes 3 seconds after it was taken.
// Bots (any tag other than "Player") pass through without taking it; without a GameManager in the
// scene the coin stays, so no money is lost. A `burst` effect (kept outside the model, so hiding the
// model leaves it showing) plays at the moment the coin is taken.
#pragma once

#include "engine/core/Component.h"
#include "engine/render/ParticleEffect.h"

class TakeCoin final : public engine::Behaviour {
public:
    static constexpr float RemoveDelay = 3;  // seconds from taking to destroying the coin

    double amount = 5;
    bool bruhbruh = false;  // set at a random moment 0 to 1 s after start
    engine::Ref<engine::ParticleEffect> burst;  // optional: the sparkle of a taken coin

    void OnTriggerEnter(engine::Collider& other) override;
    void Bruh() { bruhbruh = true; }

protected:
    void Start() override;
};
