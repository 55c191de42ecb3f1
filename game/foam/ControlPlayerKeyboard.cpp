// ControlPlayer: keyboard keys that drop under the character and spring back once it has left them.
// At most one key is held down at a time; standing over a key's bounds counts as ground so the gaps
// between keys do not make the character fall.
#include <algorithm>

#include "engine/core/World.h"
#include "engine/physics/ControllerColliderHit.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "engine/tween/TweenSystem.h"
#include "game/foam/FoamSurfaceObject.h"
#include "game/player/ControlPlayer.h"

using namespace engine;

namespace {

ControlPlayer::FoamSurfaceStatePtr FindState(const Transform* t) {
    auto it = ControlPlayer::s_foamSurfaceStates.find(t);
    if (it == ControlPlayer::s_foamSurfaceStates.end() || it->second->surface != t) return nullptr;
    return it->second;
}

}  // namespace

bool ControlPlayer::TryPressKeyboardSurface(Transform* surfaceTransform) {
    FoamSurfaceStatePtr state = GetFoamSurfaceState(surfaceTransform);
    if (!state || state->keyboardPressed) return false;
    state->keyboardPressed = true;
    // A key still springing back stops where it is and drops at once.
    state->animationTween.Kill();
    state->recoverTween.Kill();
    currentPressedKeyboard = surfaceTransform;
    keyboardReleaseAllowedTime = world().time().time + keyboardReleaseGraceTime;
    // In world space, so the depth is the same whatever the key's scale or rotation.
    surfaceTransform->SetPosition(state->originalWorldPosition + Vector3{0, -KeyboardPressDepth, 0});
    state->animationTween = {};
    return true;
}

bool ControlPlayer::IsKeyboardSurfacePressed(const Transform* surfaceTransform) {
    FoamSurfaceStatePtr state = FindState(surfaceTransform);
    return state && state->keyboardPressed;
}

bool ControlPlayer::IsKeyboardSurfaceStillTouched(const Transform* surfaceTransform) {
    FoamSurfaceStatePtr state = FindState(surfaceTransform);
    return state && state->surfaceObject && state->surfaceObject->PlayerInside();
}

void ControlPlayer::ReleasePressedKeyboard(Transform* stillPressedKeyboard) {
    Transform* held = currentPressedKeyboard.get();
    if (!held || held == stillPressedKeyboard || IsKeyboardSurfaceStillTouched(held)) return;
    // A moment over nothing right after the press (a hop, a gap) keeps the key down.
    if (!stillPressedKeyboard && world().time().time < keyboardReleaseAllowedTime) return;
    ReleaseKeyboardSurface(held);
    currentPressedKeyboard = nullptr;
}

void ControlPlayer::ReleaseKeyboardSurface(Transform* surfaceTransform) {
    if (!surfaceTransform) return;
    FoamSurfaceStatePtr state = FindState(surfaceTransform);
    if (!state || !state->keyboardPressed) return;
    state->keyboardPressed = false;
    state->animationTween.Kill();
    state->recoverTween.Kill();
    Ref<Transform> key = surfaceTransform;
    Ref<ControlPlayer> self = this;
    Tween release = TweenSystem::Of(world())
                        .MoveTo(surfaceTransform, state->originalWorldPosition, keyboardReleaseDuration)
                        .SetEase(Ease::OutQuad);
    release.OnComplete([state, key, self] {
        Transform* t = key.get();
        if (!t) return;
        t->SetPosition(state->originalWorldPosition);
        state->animationTween = {};
        state->recoverTween = {};
        // The key clicks again when it is back up.
        if (ControlPlayer* player = self.get()) {
            FoamSurfaceEntry entry{t, t->gameObject().GetComponentInChildren<Renderer>(), state->surfaceObject,
                                   FoamSurfaceKind::Keyboard};
            player->PlayFoamSurfaceSound(entry, true);
        }
    });
    state->animationTween = release;
    state->recoverTween = release;
}

bool ControlPlayer::IsAboveKeyboardGap() {
    EnsureFoamSurfaceCache(world());
    if (s_foamSurfaceEntries.empty()) return false;
    Vector3 p = GetFoamFootPosition();
    FoamSurfaceCell cell = GetFoamSurfaceCell(p);
    float reach = std::max(keyboardGapGroundedRadius, GroundedRadius);
    float reach2 = reach * reach;
    float tolerance = keyboardGapGroundedVerticalTolerance;
    for (int32_t x = cell.x - 1; x <= cell.x + 1; ++x) {
        for (int32_t y = cell.y - 1; y <= cell.y + 1; ++y) {
            auto it = s_foamSurfaceCells.find({x, y});
            if (it == s_foamSurfaceCells.end()) continue;
            for (uint32_t index : it->second) {
                const FoamSurfaceEntry& e = s_foamSurfaceEntries[index];
                if (e.kind != FoamSurfaceKind::Keyboard) continue;
                Renderer* r = e.renderer.get();
                if (!r || !e.transform || !r->gameObject().activeInHierarchy()) continue;
                Bounds b = r->bounds();
                if (p.y < b.min().y - tolerance || p.y > b.max().y + tolerance) continue;
                Vector3 q = b.ClosestPoint(p);
                float dx = p.x - q.x, dz = p.z - q.z;
                if (dx * dx + dz * dz <= reach2) return true;
            }
        }
    }
    return false;
}

void ControlPlayer::OnControllerColliderHit(ControllerColliderHit& hit) {
    Collider* other = hit.collider;
    if (!other) return;
    if (FoamSurfaceObject* so = other->GetComponentInParent<FoamSurfaceObject>()) {
        so->MarkPlayerContact();
        if (so->kind == FoamSurfaceObject::SurfaceKind::Keyboard) {
            Transform* root = so->VisualRoot();
            FoamSurfaceEntry entry{root, root->gameObject().GetComponentInChildren<Renderer>(), so,
                                   FoamSurfaceKind::Keyboard};
            Transform* held = currentPressedKeyboard.get();
            if ((!held || held == root) && !IsKeyboardSurfacePressed(root) && TryPressKeyboardSurface(root))
                PlayFoamSurfaceSound(entry, true);
        }
    }
    // The character does not shove loose bodies about.
    if (Rigidbody* body = other->attachedRigidbody()) {
        body->SetVelocity(Vector3::zero());
        body->SetAngularVelocity(Vector3::zero());
    }
}
