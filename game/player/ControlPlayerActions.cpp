// ControlPlayer: actions the player or the course trigger (teleport, safe-position trail and
// revive, boosters, smash and hammer) and the reactions to course trigger volumes.
#include "game/player/ControlPlayer.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Text.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/ads/AdService.h"
#include "game/audio/GlobalAudioPlayer.h"
#include "game/economy/GameManager.h"
#include "game/events/EventDispatcher.h"
#include "game/framework/ColorStr.h"
#include "game/minigames/hideandseek/BotMovement.h"
#include "game/player/FixedTouchField.h"
#include "game/player/JumpButton.h"
#include "game/state/SavedKeys.h"
#include "game/state/Stats.h"
#include "game/ui/UIManager.h"

using namespace engine;

// Moves, boosts and arms the player and answers tagged trigger volumes. While playing is 0,
// SavePos records grounded positions into movingPos, and Revive falls back to that trail when
// there is no Stats to take over. The two boosters spend a stored charge or, with none left, show
// a rewarded ad whose reward method grants the same effect without one. OnTriggerEnter switches
// playing between 0 and a gate's number, which in turn restarts or stops the trail.
void ControlPlayer::Teleport(Vector3 pos) {
    if (_controller) _controller->SetEnabled(false);
    transform().SetPosition(pos);
    // Turns the mover on whatever its state was before, so a caller that wants it off has to
    // disable it after the teleport.
    if (_controller) _controller->SetEnabled(true);
}

void ControlPlayer::SaveLastPosition(Vector3 position) {
    World& w = world();
    SavedKeys::Set(w, SavedKeys::LastPosX, position.x);
    SavedKeys::Set(w, SavedKeys::LastPosY, position.y);
    SavedKeys::Set(w, SavedKeys::LastPosZ, position.z);
}

// Samples the trail and then schedules itself again, so one call keeps it running; a second
// outside call would start a second chain and double the sampling rate.
void ControlPlayer::SavePos() {
    Stats* s = stats.get();
    if (_grounded && s && !s->dead && s->playing == 0) {
        // The oldest sample goes before the new one is added, so the trail levels off at 101
        // positions, about 50 seconds of grounded time.
        if (movingPos.size() > 100) movingPos.erase(movingPos.begin());
        Vector3 p = transform().position();
        movingPos.push_back(p);
        SaveLastPosition(p);
    }
    // Reached even when nothing was recorded; returning early above would end the sampling for
    // good.
    Invoke("SavePos", 0.5f);
}

bool ControlPlayer::TryGetTrailRevivePoint(Vector3& point) const {
    if (movingPos.empty()) return false;
    // With 25 samples this picks index 15, nine half-second steps before the newest; with 4
    // samples it picks index 0.
    point = movingPos[movingPos.size() >= 10 ? movingPos.size() - 10 : 0];
    return true;
}

void ControlPlayer::Revive() {
    if (Stats* s = stats.get()) {
        s->Revive();
        return;
    }
    // A character without lives to restore: only back onto the trail.
    Vector3 point;
    if (TryGetTrailRevivePoint(point)) Teleport(point);
    speed = 0;
    if (anim) {
        anim->speed = 1;
        anim->Play("Movement", 0, 0.0f);
    }
}

void ControlPlayer::BoostSpeed() {
    if (speedBooster > 1) return;
    Stats* s = stats.get();
    if (!s) return;
    if (s->countSpeedBooster < 1) {
        // The reward method is passed as a string, so renaming BoostSpeedReward means changing
        // this text too.
        AdService::Of(world()).ShowRewardAD(gameObject().name(), "BoostSpeedReward");
        return;
    }
    s->UpdateSpeed(-1);
    speedBooster = 2;
}

void ControlPlayer::BoostSpeedReward() {
    speedBooster = 2;
    if (UIManager* ui = UIManager::Of(world())) ui->ShowTipText("速度x2 ！！", 3);
}

void ControlPlayer::UseShield() {
    Stats* s = stats.get();
    // Tested before the charge is touched, so pressing again under a running shield costs nothing.
    if (!s || s->isUsingShield) return;
    if (s->countShieldBooster < 1) {
        AdService::Of(world()).ShowRewardAD(gameObject().name(), "UseShieldReward");
        return;
    }
    s->UpdateShield(-1);
    s->isUsingShield = true;
    if (s->shieldEff) s->shieldEff->Play();
}

void ControlPlayer::UseShieldReward() {
    Stats* s = stats.get();
    if (s) {
        s->isUsingShield = true;
        if (s->shieldEff) s->shieldEff->Play();
    }
    if (UIManager* ui = UIManager::Of(world())) ui->ShowTipText("获得护盾！！", 3);
}

void ControlPlayer::Hit() {
    if (anim) anim->Play("Smash");
}

void ControlPlayer::Smash() {
    Vector3 fwd = transform().forward();
    // The box is centred 2 units ahead of the player's position and 2 units up; these offsets are
    // fixed and do not follow the character's size.
    Vector3 centre = transform().position() + fwd * 2.0f + Vector3{0, 2, 0};
    std::vector<Collider*>& found = smashHits_;
    Physics::OverlapBox(world(), centre, {boxX, BoxY, BoxZ}, Quaternion::LookRotation(fwd, Vector3::up()), found,
                        targetMask.value);
    if (smashEff) {
        smashEff->Stop();
        smashEff->Play();
    }
    // Anything within targetMask counts as a hit for the sound, even when its tag matches neither
    // branch below.
    GlobalAudioPlayer::PlaySFXAtPosition(found.empty() ? "MissedPunch" : "Punch", transform().position());
    for (Collider* c : found) {
        if (c->CompareTag("Obstacle")) {
            // The parent outlives the obstacle, so it carries the HidePos tag on after the child
            // is destroyed.
            if (Transform* spot = c->transform().parent()) spot->gameObject().SetTag("HidePos");
            world().Destroy(&c->gameObject());
        } else if (c->CompareTag("Enemy")) {
            HitHideAndSeekBot(c->gameObject());
        }
    }
}

void ControlPlayer::HitHideAndSeekBot(GameObject& enemy) {
    BotMovement* bot = enemy.GetComponent<BotMovement>();
    if (bot && !bot->isDead) bot->GotHit();
}

void ControlPlayer::HammerToggle(bool active) {
    if (hammer) hammer->SetActive(active);
    if (UIManager* ui = UIManager::Of(world())) {
        if (ui->jumpBtn) ui->jumpBtn->SetActive(!active);
        if (ui->smashBtn) ui->smashBtn->SetActive(active);
    }
}

void ControlPlayer::OnTriggerEnter(Collider& other) {
    Stats* s = stats.get();
    if (!s) return;
    const std::string& tag = other.gameObject().tag();
    World& w = world();
    if (tag == "Win") {
        s->SetPlaying(0);
        SavedKeys::Set(w, SavedKeys::IsPlaying, 0);
        return;
    }
    if (tag.size() == 5 && tag.compare(0, 4, "Gate") == 0 && tag[4] >= '1' && tag[4] <= '4') {
        int n = tag[4] - '0';
        Vector3 gate = other.transform().position();
        // Entering the gate that is already the checkpoint does nothing: a squared distance under
        // 1e-10 means less than 0.00001 units apart. This keeps the ad and the game event from
        // repeating.
        if ((gate - s->checkpoint).sqrMagnitude() < 1e-10f) return;
        AdService::Of(w).ShowBlackAd();
        Log(ColorStr::FH3_Red("----------------Gate" + std::to_string(n) + "-------------"));
        s->checkpoint = gate;
        s->SetPlaying(n);
        SavedKeys::Set(w, SavedKeys::IsPlaying, n);
        // SavePos records nothing while playing is nonzero, so it does not overwrite the gate's
        // position during the game.
        SaveLastPosition(gate);
        s->SaveCheckPoint();
        static const Framework::EventID kGames[] = {Framework::EventID::Game1, Framework::EventID::Game2,
                                                    Framework::EventID::Game3, Framework::EventID::Game4};
        // Gate numbers start at 1 and the array at 0: Gate3 gives n = 3 and posts kGames[2], which
        // is Game3.
        Framework::EventDispatcher::Instance(w).PostEvent(kGames[n - 1]);
        return;
    }
    if (tag == "Abyss" && s->playing == 3) {
        s->Die();
        AdService::Of(w).ShowBlackAd();
        Log(ColorStr::FH3_Red("----------------Die-------------"));
    }
}
