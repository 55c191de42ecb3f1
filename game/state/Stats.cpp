/*
 * Drives a character's life from engine callbacks, calls scheduled by name and rewards. Awake
 * reads the controller, checkpoint and mini-game; Start reads the counts and wires the buttons.
 * For the player, Die, ToCheckPoint and Resurect form a chain during which `dead` stays true, and
 * the fall and trap checks skip a dead character. Revive and ResetGame teleport at once and join
 * the chain at Resurect. Changes to lives and stock go through the Update methods with a number,
 * which keep the field, its label and the store in step.
 */
#include "game/state/Stats.h"

#include <algorithm>
#include <limits>

#include "engine/anim/Animator.h"
#include "engine/core/Reflect.h"
#include "engine/core/Text.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleEffect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/ads/AdService.h"
#include "game/audio/GlobalAudioPlayer.h"
#include "game/events/EventDispatcherExtension.h"
#include "game/player/ControlPlayer.h"
#include "game/state/SavedKeys.h"
#include "game/ui/UIManager.h"

using Framework::EventDispatcherExtension;
using Framework::EventID;

namespace {

const char* const kTipRevived = "复活啦！！";
const char* const kTipSpeedDoubled = "恭喜你，速度加倍！！";
const char* const kTipLivesPlusTwo = "恭喜你，生命+2！！";
const char* const kTipShield = "恭喜你，获得护盾！！";
constexpr float kTipSeconds = 2.0f;

void SetText(const engine::Ref<engine::Text>& label, int32_t value) {
    if (label) label->text = engine::text::Int(value);
}

// Lives and stock start from the saved store: a damaged or foreign value near the integer limit
// must stop there, not wrap round into a loss.
int32_t AddClamped(int32_t value, int num) {
    // Summed in 64 bits: 2147483647 + 2 gives 2147483649, which is then cut back to 2147483647.
    int64_t sum = static_cast<int64_t>(value) + num;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

void SetActive(engine::GameObject* object, bool active) {
    if (object) object->SetActive(active);
}

}  // namespace

// ---- lifecycle -------------------------------------------------------------------------------------

void Stats::Awake() {
    control = GetComponent<ControlPlayer>();
    if (!control) return;  // a bot: its controller sets the rest
    _controller = GetComponent<engine::CharacterController>();
    engine::World& w = world();
    if (player)
        checkpoint = {SavedKeys::Get(w, SavedKeys::LastCPX), SavedKeys::Get(w, SavedKeys::LastCPY),
                      SavedKeys::Get(w, SavedKeys::LastCPZ)};
    // Goes through SetPlaying so that the size slider is hidden at once when the saved number is
    // not 0.
    SetPlaying(SavedKeys::Get(w, SavedKeys::IsPlaying));
    // A player who left the app inside the puzzle rooms finds them set up again.
    if (playing == 3) EventDispatcherExtension::PostEvent(*this, EventID::Game3);
    gameFinished = SavedKeys::Get(w, SavedKeys::IsFinished);
}

void Stats::Start() {
    // Scene files may point `anim` at a child's animator; an animator on the object itself wins.
    if (auto* a = GetComponent<engine::Animator>()) anim = a;
    engine::World& w = world();
    countSpeedBooster = SavedKeys::Get(w, SavedKeys::SpeedBooster);
    countShieldBooster = SavedKeys::Get(w, SavedKeys::ShieldBooster);
    // A bot returns to the place where it started unless another checkpoint is set later. The
    // player's was read in Awake and must not be overwritten here.
    if (!player) {
        checkpoint = transform().position();
        return;
    }
    RefreshBooster(speedBoosterTxt, ic_adsForX2Speed, countSpeedBooster);
    RefreshBooster(shieldBoosterTxt, ic_adsForShield, countShieldBooster);
    if (AddHPInGame) {
        // The listener holds the component weakly: a button outliving this character calls nothing.
        AddHPInGame->onClick.AddListener(
            [self = engine::Ref<Stats>(this)] {
                // Tested again at the click, since hp changes during play. The last count that
                // passes is 9, so a grant of 2 can lead to 11 lives.
                if (self && self->hp <= MaxLivesForOffers - 1) self->RequestReward("AddHp2");
            },
            this);
    }
    hp = SavedKeys::Get(w, SavedKeys::Hp);
    SetText(hpTxt, hp);
    // Needs hp loaded, because the offer of lives depends on it. ResetGame may still raise hp from
    // 0 to 3 afterwards, but both are below 10, so the offer stays right.
    SetupStartBooster();
    if (hp <= 0) ResetGame();
}

void Stats::Update() {
    if (player) {
        if (AddHPInGame) AddHPInGame->interactable = hp < MaxLivesForOffers;
        // The shield bubble keeps its orientation whichever way the character faces.
        if (shieldEff) shieldEff->transform().SetRotation(engine::Quaternion::Euler({-90, 0, 0}));
    }
    // Applies to bots as well. The shield is not asked: a fall kills through it. Without the test
    // of `dead`, Die would run again in every frame until the character is moved back up.
    if (transform().position().y < FallDeathHeight && !dead) Die();
}

void Stats::OnDestroy() {
    // Each listener was added with `this` as its last argument, and that is what this call finds
    // it by.
    if (AddHPInGame) AddHPInGame->onClick.RemoveListenersOf(this);
    for (auto& b : startBoosters)
        if (b) b->onClick.RemoveListenersOf(this);
}

// ---- trigger volumes -------------------------------------------------------------------------------

void Stats::OnTriggerEnter(engine::Collider& other) { EnterVolume(other); }

void Stats::EnterVolume(engine::Component& volume) {
    const std::string& tag = volume.gameObject().tag();
    if (tag == "Trap" && !dead && !isUsingShield) Die();
    if (tag == "CP" || tag == "EndGame") {
        // The volume's own position is compared and stored, not the character's, so touching the
        // same volume from another side still counts as the same checkpoint.
        engine::Vector3 where = volume.transform().position();
        // Re-entering the current checkpoint neither saves nor sounds again.
        if (where == checkpoint) return;
        // Only the player's character has a size slider; on others these volumes change nothing.
        if (!slider) return;
        // A new checkpoint ends the mini-game. SetPlaying changes only the field and the slider,
        // so the store is written separately.
        SetPlaying(0);
        SavedKeys::Set(world(), SavedKeys::IsPlaying, 0);
        // Must come before SaveCheckPoint, which writes this field to the store.
        checkpoint = where;
        if (player) SaveCheckPoint();
    }
}

// ---- death and return ------------------------------------------------------------------------------

void Stats::Die() {
    // Set before anything else, so that whatever the calls below set off already finds the
    // character dead.
    dead = true;
    if (player) EventDispatcherExtension::PostEvent(*this, EventID::PlayerDie);
    GlobalAudioPlayer::PlaySFXAtPosition("Dead", transform().position());
    if (player) {
        if (control) control->speed = 0;
        // The life is taken now, but ToCheckPoint judges the count 2 s later: 2 lives become 1 and
        // lead to a return, 1 becomes 0 and leads to the loser panel. Lives granted in between
        // still count.
        UpdateHP(-1);
    } else {
        SetPathAgentEnabled(false);
    }
    if (anim) {
        // A speed left at another value would stretch or freeze the death animation.
        anim->speed = 1;
        anim->SetTrigger("Dead");
    }
    Invoke("ToCheckPoint", DeathDelay);
}

void Stats::ToCheckPoint() {
    if (player) {
        if (hp <= 0) {
            // Stays dead until a revive or a new game.
            SetLoserShown(true);
            return;
        }
        // The player is still dead until Resurect runs, so falls and traps do not count during the
        // move. A checkpoint at y 3 gives a return at y 8.
        TeleportTo(checkpoint + engine::Vector3{0, RespawnHeight, 0});
        Invoke("Resurect", ResurrectDelay);
        return;
    }
    // A bot is back at once: no Resurect step, no extra height, and its size stays as it was.
    dead = false;
    transform().SetPosition(checkpoint);
    PlayMovement();
    // Switched on only after the move, so that the agent goes on from the checkpoint and not from
    // the place of death.
    SetPathAgentEnabled(true);
    if (auto* body = GetComponent<engine::Rigidbody>()) body->isKinematic = true;
}

void Stats::Resurect() {
    EventDispatcherExtension::PostEvent(*this, EventID::PlayerBack);
    ResetSize(2);
    if (control) control->speed = 0;
    if (anim) anim->speed = 1;
    PlayMovement();
    // Cleared last: fall and trap checks begin again only when size, speed and animation have been
    // reset.
    dead = false;
}

void Stats::Revive() {
    int64_t frame = world().time().frameCount;
    if (frame == reviveFrame_) return;
    // Noted before the work starts. If two calls arrive in frame 500, the first gives the lives
    // and the second returns above; a call in frame 501 counts as a new reward.
    reviveFrame_ = frame;
    bool ui = UIManager::Of(world()) != nullptr;
    if (ui) SetLoserShown(false);
    // The trail only samples the free course: inside a mini-game it would lead back out of it.
    engine::Vector3 where = checkpoint + engine::Vector3{0, RespawnHeight, 0};
    // The result is not tested, because `where` already holds the place above the checkpoint as
    // the fallback.
    if (playing == 0 && control) control->TryGetTrailRevivePoint(where);
    TeleportTo(where);
    Invoke("Resurect", ResurrectDelay);
    // Zeroed first so that UpdateHP(3) ends at exactly 3, with the effect, label and save that go
    // with it.
    hp = 0;
    UpdateHP(3);
    if (ui) ShowTip(kTipRevived);
}

void Stats::ResetGame() {
    SetPlaying(0);  // the saved mini-game keeps its value until the next checkpoint
    engine::Vector3 start{0, RespawnHeight, 0};
    TeleportTo(start);
    // The controller places the character at the saved last position when it starts: the new game's
    // start is saved there too, so a new game begins at the origin whichever of the two starts first.
    engine::World& w = world();
    SavedKeys::Set(w, SavedKeys::LastPosX, start.x);
    SavedKeys::Set(w, SavedKeys::LastPosY, start.y);
    SavedKeys::Set(w, SavedKeys::LastPosZ, start.z);
    // The ground point, without the 5 units of height: ToCheckPoint and Revive add those
    // themselves.
    checkpoint = engine::Vector3{0, 0, 0};
    SaveCheckPoint();
    hp = 0;
    UpdateHP(3);
    // A new game after a loss finds `dead` still true; Resurect clears it and posts PlayerBack.
    Invoke("Resurect", ResurrectDelay);
}

void Stats::SaveCheckPoint() {
    ResetSize(2);
    GlobalAudioPlayer::PlaySFX("CheckPoint");
    if (cpEff) {
        // Stopped first so that an effect still running from the last checkpoint starts over.
        cpEff->Stop();
        cpEff->Play();
    }
    engine::World& w = world();
    SavedKeys::Set(w, SavedKeys::LastCPX, checkpoint.x);
    SavedKeys::Set(w, SavedKeys::LastCPY, checkpoint.y);
    SavedKeys::Set(w, SavedKeys::LastCPZ, checkpoint.z);
}

void Stats::ResetSize(float num) {
    transform().SetLocalScale({num, num, num});
    // Without this the slider would go on showing the old size.
    if (player && slider) slider->SetValue(num);
}

// ---- lives and boosters ----------------------------------------------------------------------------

void Stats::UpdateHP(int num) {
    if (num > 0 && addHPEff) addHPEff->Play();
    // AddClamped guards the integer limits and max() the lower end: 0 lives with num -1 give -1,
    // which becomes 0.
    hp = std::max(0, AddClamped(hp, num));
    SetText(hpTxt, hp);
    SavedKeys::Set(world(), SavedKeys::Hp, hp);
}

void Stats::UpdateSpeed(int num) {
    // Unlike hp, the stock is not held at 0: a stock of 0 with num -1 becomes -1, so whoever
    // spends one has to check the count first.
    countSpeedBooster = AddClamped(countSpeedBooster, num);
    RefreshBooster(speedBoosterTxt, ic_adsForX2Speed, countSpeedBooster);
    SavedKeys::Set(world(), SavedKeys::SpeedBooster, countSpeedBooster);
}

void Stats::UpdateShield(int num) {
    countShieldBooster = AddClamped(countShieldBooster, num);
    RefreshBooster(shieldBoosterTxt, ic_adsForShield, countShieldBooster);
    SavedKeys::Set(world(), SavedKeys::ShieldBooster, countShieldBooster);
}

void Stats::RefreshBooster(const engine::Ref<engine::Text>& label, const engine::Ref<engine::GameObject>& adsIcon,
                           int32_t count) {
    // Done before the label is tested, so the advert icon is right even where no label is set.
    SetActive(adsIcon.get(), count < 1);
    if (!label) return;
    label->text = engine::text::Int(count);
    if (engine::Transform* badge = label->transform().parent()) badge->gameObject().SetActive(count > 0);
}

// ---- rewarded adverts ------------------------------------------------------------------------------

void Stats::RequestReward(const char* methodName) {
    // The reward comes back as a call by object and method name, so both texts must match at the
    // time it is granted.
    AdService::Of(world()).ShowRewardAD(gameObject().name(), methodName);
}

void Stats::OnRewardRevive() { RequestReward("Revive"); }

void Stats::SetupStartBooster() {
    auto button = [this](size_t i) -> engine::Button* {
        // A list that is too short or has empty places gives nullptr, so a scene may leave out any
        // of the offers.
        return i < startBoosters.size() ? startBoosters[i].get() : nullptr;
    };
    if (engine::Button* b = button(1)) b->gameObject().SetActive(hp < MaxLivesForOffers);
    engine::Ref<Stats> self(this);
    if (engine::Button* b = button(0))
        b->onClick.AddListener([self] { if (self) self->RequestReward("SpeedBooster"); }, this);
    // Tested once, when the button is set up; unlike AddHPInGame, the click does not look at hp
    // again.
    if (engine::Button* b = button(1); b && hp <= MaxLivesForOffers - 1)
        b->onClick.AddListener([self] { if (self) self->RequestReward("AddHp"); }, this);
    if (engine::Button* b = button(2))
        b->onClick.AddListener([self] { if (self) self->RequestReward("Addshield"); }, this);
}

void Stats::SpeedBooster() {
    // Static, so it holds for every ControlPlayer. Neither the owned stock nor the store is
    // changed by this grant.
    ControlPlayer::speedBooster = 2;
    HideStartBoosterCard(0);
    ShowTip(kTipSpeedDoubled);
}

void Stats::AddHp() {
    UpdateHP(2);
    HideStartBoosterCard(1);
    ShowTip(kTipLivesPlusTwo);
}

void Stats::AddHp2() {
    // The same grant as AddHp, but for the in-game button, which has no start card to hide.
    UpdateHP(2);
    ShowTip(kTipLivesPlusTwo);
}

void Stats::Addshield() {
    // EnterVolume reads this flag to let the character pass through traps. It is not written to
    // the store.
    isUsingShield = true;
    if (shieldEff) shieldEff->Play();
    HideStartBoosterCard(2);
    ShowTip(kTipShield);
}

void Stats::HideStartBoosterCard(size_t index) {
    if (index >= startBoosters.size() || !startBoosters[index]) return;
    // Climbs two levels, from the button over its parent to the card; if either level is missing,
    // nothing is hidden.
    engine::Transform* parent = startBoosters[index]->transform().parent();
    engine::Transform* card = parent ? parent->parent() : nullptr;
    if (card) card->gameObject().SetActive(false);
}

// ---- helpers ---------------------------------------------------------------------------------------

void Stats::TeleportTo(engine::Vector3 position) {
    // Does nothing on a bot, which has no controller; that is why ToCheckPoint sets a bot's
    // transform directly.
    if (control) control->Teleport(position);
}

void Stats::SetPlaying(int32_t miniGame) {
    // Changes memory only: a caller that wants the number kept writes IsPlaying itself, as
    // EnterVolume does.
    playing = miniGame;
    if (slider) slider->gameObject().SetActive(playing == 0);
}

void Stats::SetLoserShown(bool shown) {
    if (UIManager* ui = UIManager::Of(world()); ui && ui->loser) ui->loser->SetActive(shown);
}

void Stats::SetPathAgentEnabled(bool enabled) {
    if (auto* agent = GetComponent<engine::NavMeshAgent>()) agent->SetEnabled(enabled);
}

void Stats::PlayMovement() {
    if (!anim) return;
    anim->Play("Movement", 0, 0);
    anim->Play("Movement", 2, 0);
}

void Stats::ShowTip(const std::string& text) {
    // With no UI manager in this world the tip is dropped. The rewards call this last, so the
    // grant itself is not affected.
    if (UIManager* ui = UIManager::Of(world())) ui->ShowTipText(text, kTipSeconds);
}

// The method list below must keep the names used as text in Invoke and RequestReward: renaming
// such a method means changing the list and those strings together.
FOAM_REFLECT(Stats, player, dead, playing, gameFinished, hp, isUsingShield, countSpeedBooster, countShieldBooster,
             speedBoosterTxt, shieldBoosterTxt, checkpoint, anim, hpTxt, slider, _controller, AddHPInGame,
             UseShieldInGame, shieldEff, addHPEff, ic_adsForX2Speed, ic_adsForShield, startBoosters, cpEff, control)
FOAM_METHODS(Stats, UpdateHP, UpdateSpeed, UpdateShield, Die, ToCheckPoint, SaveCheckPoint, ResetSize, ResetGame,
             SetPlaying, OnRewardRevive, Revive, SpeedBooster, AddHp, AddHp2, Addshield, SetupStartBooster, Resurect)
