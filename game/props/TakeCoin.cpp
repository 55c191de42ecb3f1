/*
 * Pays for a coin once, with the model's active flag as the only record that it was taken. The
 * checks that can refuse come first, so a refused touch leaves the coin as it was.
 */
#include "game/props/TakeCoin.h"

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/audio/GlobalAudioPlayer.h"
#include "game/economy/GameManager.h"

using namespace engine;

// The method is found by name, so "Bruh" must stay in FOAM_METHODS.
void TakeCoin::Start() { Invoke("Bruh", world().random().Range(0.0f, 1.0f)); }

void TakeCoin::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("Player")) return;
    Transform& t = transform();
    if (t.childCount() == 0) {
        LogWarning("coin '{}' has no model (child 0); it pays nothing", gameObject().name());
        return;
    }
    GameObject& model = t.GetChild(0).gameObject();
    // The object lives on for RemoveDelay seconds after the taking, so the player can touch it
    // again.
    if (!model.activeSelf()) return;
    GameManager* gm = GameManager::instance.get();
    if (!gm) {
        // Taking the coin now would lose its money; it stays for when the scene has its manager.
        LogWarning("coin '{}': no GameManager in the scene; the coin is left", gameObject().name());
        return;
    }
    GlobalAudioPlayer::PlaySFX("TakeCoin");
    gm->UpdateMoney(amount);
    model.SetActive(false);
    if (ParticleEffect* fx = burst.get()) {
        fx->Clear();
        fx->Play();
    }
    world().Destroy(&gameObject(), RemoveDelay);
}

FOAM_REFLECT(TakeCoin, amount, bruhbruh, burst)
FOAM_METHODS(TakeCoin, Bruh)
