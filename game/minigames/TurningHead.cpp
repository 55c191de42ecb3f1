/*
 * Runs the light cycle on two timers that must agree: Update drains the bar over countingTime,
 * while a coroutine waits the same whole seconds and then turns the head. When the bar is empty
 * Update refills it and starts the coroutine for the next phase. The end of a turn flips `red`,
 * and a turn towards the field also starts the shooting loop, which the change to green stops.
 */
#include "game/minigames/TurningHead.h"

#include <algorithm>

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Image.h"
#include "game/events/EventDispatcherExtension.h"
#include "game/minigames/FieldOfView.h"
#include "game/props/Turret.h"

using Framework::EventDispatcher;
using Framework::EventDispatcherExtension;
using Framework::EventID;

// ---- lifecycle -------------------------------------------------------------------------------------

void TurningHead::Start() {
    fieldOfView = GetComponent<FieldOfView>();
    if (fieldOfView) fieldOfView->noDraw = true;  // looking away: no cone
    // If TurnHead was handled before this Start, SetFill has already written 1 to the bar, so
    // reading it back does not disturb the running phase.
    if (filledBarTimer) fill_ = std::clamp(filledBarTimer->fillAmount, 0.0f, 1.0f);
}

void TurningHead::OnEnable() {
    EventDispatcher::Instance(world()).RegisterListener(EventID::TurnHead, {this, &TurningHead::DareYouMove});
}

void TurningHead::OnDisable() {
    if (EventDispatcher::HasInstance(world()))
        EventDispatcher::Instance(world()).RemoveListener(EventID::TurnHead, {this, &TurningHead::DareYouMove});
}

void TurningHead::Update() {
    // With countingTime 4, a frame of 0.02 s takes 0.005 off the fill. SetFill clamps at 0, so the
    // tests against zero here are exact.
    if (fill_ != 0) SetFill(fill_ - world().time().deltaTime / countingTime);
    if (fill_ > 0) return;
    SetFill(1);
    // `red` flips at the end of each turn, so here it still names the phase that is ending.
    if (red) {
        countingTime = static_cast<float>(Draw(greenTime));
        StartCoroutine(DelayAnimChangingFalse(static_cast<int>(countingTime)));
    } else {
        // `red` is still false as green runs out, because the turn takes TurnTime to finish; the
        // phase to time now is therefore the red one. Bounds {2, 5} give 2, 3 or 4 seconds.
        countingTime = static_cast<float>(Draw(redTime));
        StartCoroutine(DelayAnimChangingTrue(static_cast<int>(countingTime)));
    }
}

// ---- the cycle -------------------------------------------------------------------------------------

int TurningHead::Draw(const std::vector<int32_t>& bounds) {
    // A single bound is a fixed length, and an empty list gives 0.
    if (bounds.size() < 2) return bounds.empty() ? 0 : bounds[0];
    return world().random().Range(bounds[0], bounds[1]);
}

void TurningHead::SetFill(float value) {
    fill_ = std::clamp(value, 0.0f, 1.0f);
    if (filledBarTimer) filledBarTimer->fillAmount = fill_;
}

// Each call starts another phase coroutine without cancelling an earlier one, so the cycle relies
// on a single TurnHead post.
void TurningHead::DareYouMove(const Framework::EventParam&) {
    SetFill(1);
    countingTime = static_cast<float>(Draw(greenTime));
    StartCoroutine(DelayAnimChangingFalse(static_cast<int>(countingTime)));
}

void TurningHead::Turn(float yaw, bool facing) {
    // The tween can outlive the head, so the callback holds a Ref and checks it before touching
    // any member.
    engine::Ref<TurningHead> self = this;
    engine::TweenSystem::Of(world())
        .LocalRotateTo(transform(), engine::Vector3{0, yaw, 0}, TurnTime)
        .OnComplete([self, facing] {
            if (!self) return;
            self->red = facing;
            if (facing) {
                // The previous loop is stopped first so that two never shoot side by side.
                self->StopCoroutine(self->shootDownCor);
                self->shootDownCor = self->StartCoroutine(self->ShootThemDown());
            }
        });
}

engine::Coroutine TurningHead::DelayAnimChangingFalse(int time) {
    co_await engine::WaitForSeconds{static_cast<float>(time)};
    EventDispatcherExtension::PostEvent(*this, EventID::Red);
    Turn(FacingYaw, true);
    co_await engine::WaitForSeconds{ConeDelay};
    if (fieldOfView) fieldOfView->noDraw = false;
}

engine::Coroutine TurningHead::DelayAnimChangingTrue(int time) {
    co_await engine::WaitForSeconds{static_cast<float>(time)};
    EventDispatcherExtension::PostEvent(*this, EventID::Green);
    // The cone goes before the turn starts, whereas `red` stays true until the turn is over.
    if (fieldOfView) fieldOfView->noDraw = true;
    Turn(AwayYaw, false);
    // Nobody is shot once the light is green, not even the rest of a volley under way.
    StopCoroutine(shootDownCor);
    shootDownCor = {};
}

engine::Coroutine TurningHead::ShootThemDown() {
    FieldOfView* fov = fieldOfView.get();
    if (fov) {
        fov->targets.clear();
        // Nobody is shot on this first search; the loop searches afresh after the wait.
        fov->FindVisibleTargets();
    }
    co_await engine::WaitForSeconds{ScanInterval};
    std::vector<engine::Ref<engine::Transform>> inView;
    for (;;) {
        fov = fieldOfView.get();
        inView.clear();
        if (fov) {
            fov->FindVisibleTargets();
            // Copied because the volley waits below suspend this loop, and the list being walked
            // must not change meanwhile.
            inView = fov->targets;
        }
        const size_t n = turrets.size();
        for (size_t i = 0; n > 0 && i < inView.size(); ++i) {
            if (!inView[i]) continue;
            // With 3 turrets and 7 targets, indices 0 to 2 are shot at once, 3 to 5 after one wait
            // and 6 after a second. With no turrets the loop just keeps scanning.
            if (i > 0 && i % n == 0) co_await engine::WaitForSeconds{VolleyInterval};
            // Gone during the wait: the turret ignores it.
            if (Turret* turret = turrets[i % n].get()) turret->Shoot(inView[i].get());
        }
        co_await engine::WaitForSeconds{ScanInterval};
    }
}

FOAM_REFLECT(TurningHead, filledBarTimer, greenTime, redTime, countingTime, red, fieldOfView, turrets)
