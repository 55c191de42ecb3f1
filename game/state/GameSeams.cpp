/*
 * Forwards calls to the player controller, UI, sound, adverts and path agents through replaceable
 * hooks. Each function tries its std::function first and, when that is set, leaves the rest to it;
 * otherwise it turns to the real object, if there is one. The hooks are static and shared by all
 * worlds, so one that is set stays in force until it is replaced or ClearGameSeams empties it.
 */
#include "game/state/GameSeams.h"

#include "engine/core/World.h"
#include "game/audio/GlobalAudioPlayer.h"
#include "game/player/ControlPlayer.h"
#include "game/ui/UIManager.h"

namespace {

// The scene's UI manager when it lives in `world`.
UIManager* UiOf(engine::World& world) {
    // `instance` is a single static for all worlds, so the owner's address is compared before the
    // manager is used.
    UIManager* ui = UIManager::instance.get();
    return ui && &ui->world() == &world ? ui : nullptr;
}

}  // namespace

engine::Component* ControlPlayerSeam::Find(engine::GameObject& object) {
    // A set hook has the last word: when it returns null, the object itself is not searched.
    if (find) return find(object);
    return object.GetComponent<ControlPlayer>();
}

void ControlPlayerSeam::Teleport(engine::Component& control, engine::Vector3 position) {
    if (teleport) return teleport(control, position);
    // Callers hold a plain engine::Component, so the type is tested here; a component of another
    // type is left as it is, without an error.
    if (auto* c = dynamic_cast<ControlPlayer*>(&control)) c->Teleport(position);
}

void ControlPlayerSeam::SetSpeed(engine::Component& control, float speed) {
    if (setSpeed) return setSpeed(control, speed);
    if (auto* c = dynamic_cast<ControlPlayer*>(&control)) c->speed = speed;
}

void ControlPlayerSeam::SetSpeedBooster(float multiplier) {
    if (setSpeedBooster) return setSpeedBooster(multiplier);
    // The multiplier is a static member, which is why no component is passed in.
    ControlPlayer::speedBooster = multiplier;
}

bool UIManagerSeam::Exists(engine::World& world) {
    if (exists) return exists(world);
    return UiOf(world) != nullptr;
}

void UIManagerSeam::ShowTipText(engine::World& world, const std::string& text, float seconds) {
    if (showTipText) return showTipText(world, text, seconds);
    if (UIManager* ui = UiOf(world)) ui->ShowTipText(text, seconds);
}

void UIManagerSeam::SetLoserShown(engine::World& world, bool shown) {
    if (setLoserShown) return setLoserShown(world, shown);
    if (UIManager* ui = UiOf(world); ui && ui->loser) ui->loser->SetActive(shown);
}

engine::Transform* UIManagerSeam::SomeThingHolder(engine::World& world) {
    if (someThingHolder) return someThingHolder(world);
    UIManager* ui = UiOf(world);
    return ui ? ui->SomeThingHolder.get() : nullptr;
}

void GlobalAudioPlayerSeam::PlaySFX(engine::World& world, const std::string& name) {
    if (playSFX) return playSFX(world, name);
    // The real player takes no world; only the hook gets to see it.
    GlobalAudioPlayer::PlaySFX(name);
}

void GlobalAudioPlayerSeam::PlaySFXAtPosition(engine::World& world, const std::string& name, engine::Vector3 position) {
    if (playSFXAtPosition) return playSFXAtPosition(world, name, position);
    GlobalAudioPlayer::PlaySFXAtPosition(name, position);
}

void ADManagerSeam::ShowRewardAD(engine::World& world, const std::string& objectName, const std::string& methodName) {
    // Calling an empty std::function throws std::bad_function_call, so the hook is tested first.
    if (showRewardAD) showRewardAD(world, objectName, methodName);
}

void ADManagerSeam::ShowBox(engine::World& world) {
    if (showBox) showBox(world);
}

void ADManagerSeam::ShowBlackAd(engine::World& world) {
    if (showBlackAd) showBlackAd(world);
}

void PathAgentSeam::SetEnabled(engine::GameObject& character, bool enabled) {
    if (setEnabled) setEnabled(character, enabled);
}

void ClearGameSeams() {
    // A hook added to one of the structs needs a line here too, or it would carry over into the
    // next test.
    ControlPlayerSeam::find = {};
    ControlPlayerSeam::teleport = {};
    ControlPlayerSeam::setSpeed = {};
    ControlPlayerSeam::setSpeedBooster = {};
    UIManagerSeam::exists = {};
    UIManagerSeam::showTipText = {};
    UIManagerSeam::setLoserShown = {};
    UIManagerSeam::someThingHolder = {};
    GlobalAudioPlayerSeam::playSFX = {};
    GlobalAudioPlayerSeam::playSFXAtPosition = {};
    ADManagerSeam::showRewardAD = {};
    ADManagerSeam::showBox = {};
    ADManagerSeam::showBlackAd = {};
    PathAgentSeam::setEnabled = {};
}
