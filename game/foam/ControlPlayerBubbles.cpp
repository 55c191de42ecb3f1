// ControlPlayer: bubbles that pop flat under the character and grow back. A pop squashes the bubble
// and, where the sheet has one, shows its hidden flattened partner in its place; recovery waits until
// the character has left the bubble, then springs the bubble back with an overshoot.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/tween/TweenSystem.h"
#include "game/foam/FoamSurfaceObject.h"
#include "game/player/ControlPlayer.h"

using namespace engine;

namespace {

constexpr float kPopSink = 0.224f;          // world units the popped bubble sinks
constexpr float kMinFlatHeight = 0.05f;     // a flattened model is never squashed below this factor
// Lower bound of the wait between two checks, so that a zero or negative setting cannot repeat the
// check without a pause.
constexpr float kMinRecheckInterval = 0.05f;
constexpr float kSiblingReach = 0.6f;       // local units: a flat model under the bubble's own parent
constexpr float kForeignReach = 1.2f;       // world units: a flat model anywhere else

// Scratch list of pairing candidates (main thread only).
std::vector<uint32_t> g_pairCandidates;

// Only the height changes: (1, 0.5, 1) with factor 0.2 becomes (1, 0.1, 1).
Vector3 Squashed(Vector3 scale, float factor) { return {scale.x, scale.y * factor, scale.z}; }

}  // namespace

// False when the surface's transform is gone or its kind is None; otherwise the answer is that of
// the handler for the kind.
bool ControlPlayer::TryAnimateFoamSurface(const FoamSurfaceEntry& surface) {
    Transform* t = surface.transform.get();
    if (!t) return false;
    switch (surface.kind) {
        case FoamSurfaceKind::Keyboard: return TryPressKeyboardSurface(t);
        case FoamSurfaceKind::BubbleWrap: return TryPopBubbleSurface(t);
        default: return false;
    }
}

// States are keyed by raw address, so the weak `surface` is compared too: a new transform at the
// address of a destroyed one must not inherit its popped flag. A surface without a state reads as
// not popped, and none is created here.
bool ControlPlayer::IsBubbleSurfacePopped(const Transform* surfaceTransform) {
    auto it = s_foamSurfaceStates.find(surfaceTransform);
    return it != s_foamSurfaceStates.end() && it->second->surface == surfaceTransform && it->second->bubblePopped;
}

void ControlPlayer::SetRenderersEnabled(const std::vector<Ref<Renderer>>* renderers, bool enabled) {
    if (!renderers) return;
    for (const Ref<Renderer>& r : *renderers)
        if (r) r->SetEnabled(enabled);
}

// Picks the hidden flattened model with the lowest score: distance, plus 0.4 when it has another
// parent, plus 0.5 when both variants are known and differ. A sibling 0.5 away of the wrong
// variant scores 1.0 and loses to a foreign model 0.2 away of the right one, at 0.6.
bool ControlPlayer::TryFindPairedFlattenedBubble(Transform* sourceTransform, Transform*& flattenedTransform) {
    flattenedTransform = nullptr;
    if (!sourceTransform || s_flatBubbleSurfaceEntries.empty()) return false;
    std::string variant = GetBubbleVariantName(sourceTransform);
    Transform* parent = sourceTransform->parent();
    Vector3 localPos = sourceTransform->localPosition();
    Vector3 worldPos = sourceTransform->position();

    // Only models within reach can pair: 1.2 world units, or 0.6 in the parent's space, which the
    // parent's matrix stretches by at most its Frobenius norm. The candidates are then taken in list
    // order, as a scan of the whole list would meet them.
    float reach = kForeignReach;
    if (parent) {
        // For a parent scaled evenly by 2 the squares sum to 12, the norm is about 3.46 and the
        // sibling reach about 2.08 world units, which replaces the 1.2. The bound may be too wide
        // but not too narrow; the exact distance tests below decide.
        const Matrix4x4& m = parent->localToWorldMatrix();
        float f2 = 0;
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 3; ++row) f2 += m.m[col][row] * m.m[col][row];
        reach = std::max(reach, kSiblingReach * std::sqrt(f2));
    }
    // A little slack, so that rounding at a cell border does not lose a candidate lying right at
    // the limit.
    reach += 0.01f;
    FoamSurfaceCell lo = GetFoamSurfaceCell(worldPos - Vector3{reach, 0, reach});
    FoamSurfaceCell hi = GetFoamSurfaceCell(worldPos + Vector3{reach, 0, reach});
    g_pairCandidates.clear();
    // A strongly scaled parent can make the reach span very many cells; beyond 64 the whole list
    // is taken instead of looking each cell up. The unscaled reach of 1.21 spans at most 3 × 3
    // cells of 2 units.
    if (static_cast<int64_t>(hi.x - lo.x + 1) * (hi.y - lo.y + 1) > 64) {
        for (uint32_t i = 0; i < s_flatBubbleSurfaceEntries.size(); ++i) g_pairCandidates.push_back(i);
    } else {
        for (int32_t x = lo.x; x <= hi.x; ++x)
            for (int32_t y = lo.y; y <= hi.y; ++y)
                if (auto it = s_flatBubbleCells.find({x, y}); it != s_flatBubbleCells.end())
                    g_pairCandidates.insert(g_pairCandidates.end(), it->second.begin(), it->second.end());
        // The cells deliver indices grouped by cell. Sorting restores list order, which decides
        // ties because the first of two equal scores is kept.
        std::sort(g_pairCandidates.begin(), g_pairCandidates.end());
    }

    float best = std::numeric_limits<float>::max();
    for (uint32_t index : g_pairCandidates) {
        Transform* c = s_flatBubbleSurfaceEntries[index].transform.get();
        // A model that is already showing cannot serve as a hidden partner, and the bubble must
        // not pair with itself.
        if (!c || c == sourceTransform || c->gameObject().activeInHierarchy()) continue;
        float d, penalty;
        if (parent && c->parent() == parent) {
            // Siblings are measured in the parent's space, so a scaled sheet keeps the same
            // pairing; models elsewhere are measured in world units.
            d = Vector3::Distance(c->localPosition(), localPos);
            if (d > kSiblingReach) continue;
            penalty = 0;
        } else {
            // A flat model elsewhere in the sheet pairs only when no sibling is close enough.
            d = Vector3::Distance(c->position(), worldPos);
            if (d > kForeignReach) continue;
            penalty = 0.4f;
        }
        float score = d + penalty;
        if (!variant.empty()) {
            std::string other = GetBubbleVariantName(c);
            if (!other.empty() && other != variant) score += 0.5f;  // variant names are digits: case plays no part
        }
        if (score < best) {
            best = score;
            flattenedTransform = c;
        }
    }
    return flattenedTransform != nullptr;
}

// Returns true only when this call starts a pop. The flag goes up before anything moves and comes
// down when a recovery completes, so walking on a popped or still growing bubble does nothing.
bool ControlPlayer::TryPopBubbleSurface(Transform* surfaceTransform) {
    FoamSurfaceStatePtr state = GetFoamSurfaceState(surfaceTransform);
    if (!state || state->bubblePopped) return false;
    state->bubblePopped = true;
    // Both old animations end first, or they would go on writing the scale and position that the
    // new pop animates.
    state->animationTween.Kill();
    state->recoverTween.Kill();
    // The partner is held weakly: if it has been destroyed since the pairing, the bubble falls
    // back to squashing alone.
    if (state->flattenedTransform) PopBubbleWithFlattenedModel(surfaceTransform, state);
    else PopBubbleWithScaleFallback(surfaceTransform, state);
    return true;
}

// Cross-fades two models: the bubble shrinks and sinks while the flat one rises from a squashed
// height to its full one. With bubblePopScale 0.02 the bubble ends at 2 % of its height, but the
// flat model starts at 5 %.
void ControlPlayer::PopBubbleWithFlattenedModel(Transform* t, const FoamSurfaceStatePtr& state) {
    FoamSurfaceState& s = *state;
    Transform* flat = s.flattenedTransform.get();
    TweenSystem& tweens = TweenSystem::Of(world());
    s.poppedLocalScale = Squashed(s.originalLocalScale, bubblePopScale);
    s.poppedLocalPosition = s.originalLocalPosition - Vector3{0, kPopSink, 0};

    // Both models are put into their known starting poses first, so nothing left from an earlier
    // animation shifts the pop.
    t->gameObject().SetActive(true);
    t->SetLocalPosition(s.originalLocalPosition);
    t->SetLocalScale(s.originalLocalScale);
    flat->gameObject().SetActive(true);
    flat->SetLocalPosition(s.flattenedOriginalLocalPosition);
    flat->SetLocalRotation(s.flattenedOriginalLocalRotation);
    flat->SetLocalScale(Squashed(s.flattenedOriginalLocalScale, std::max(bubblePopScale, kMinFlatHeight)));

    Sequence pop = tweens.Sequence();
    pop.Append(tweens.ScaleTo(t, s.poppedLocalScale, bubblePopDuration).SetEase(Ease::OutQuad))
        .Join(tweens.LocalMoveTo(t, s.poppedLocalPosition, bubblePopDuration).SetEase(Ease::OutQuad))
        .Join(tweens.ScaleTo(flat, s.flattenedOriginalLocalScale, bubblePopDuration).SetEase(Ease::OutQuad))
        .SetTarget(t)
        // Only the flattened model stays visible.
        .OnComplete([state] { SetRenderersEnabled(&state->originalRenderers, false); });
    s.animationTween = pop;
    // The recovery delay runs from the start of the pop, alongside it, so bubbleRecoverDelay
    // includes the time of the pop itself.
    ScheduleBubbleRecover(t, state, &ControlPlayer::RecoverFlattenedBubble);
}

// Reverses the pop: the bubble reappears in its popped pose and grows while the flat model
// shrinks, then the flat one is hidden. The callbacks share ownership of the state, so it outlives
// a clearing of the state map, and hold both transforms weakly.
void ControlPlayer::RecoverFlattenedBubble(Transform* t, const FoamSurfaceStatePtr& state) {
    FoamSurfaceState& s = *state;
    TweenSystem& tweens = TweenSystem::Of(world());
    Ref<Transform> bubble = t;
    Ref<Transform> flat = s.flattenedTransform;
    Vector3 flatScale = Squashed(s.flattenedOriginalLocalScale, std::max(bubblePopScale, kMinFlatHeight));
    Sequence recover = tweens.Sequence();
    recover
        .AppendCallback([state, bubble, flat] {
            // The renderers were switched off when the pop completed; they come back on together
            // with the popped pose, so the growth starts from there.
            FoamSurfaceState& st = *state;
            if (Transform* b = bubble.get()) {
                SetRenderersEnabled(&st.originalRenderers, true);
                b->SetLocalPosition(st.poppedLocalPosition);
                b->SetLocalScale(st.poppedLocalScale);
            }
            if (Transform* f = flat.get()) {
                f->gameObject().SetActive(true);
                f->SetLocalPosition(st.flattenedOriginalLocalPosition);
                f->SetLocalRotation(st.flattenedOriginalLocalRotation);
                f->SetLocalScale(st.flattenedOriginalLocalScale);
            }
        })
        .Append(tweens.ScaleTo(t, s.originalLocalScale, bubbleRecoverDuration).SetEase(Ease::OutBack))
        .Join(tweens.LocalMoveTo(t, s.originalLocalPosition, bubbleRecoverDuration).SetEase(Ease::OutQuad))
        .Join(tweens.ScaleTo(flat, flatScale, bubbleRecoverDuration).SetEase(Ease::InQuad))
        .OnComplete([state, bubble, flat] {
            // Sets the exact original poses. The flat model gets its full scale back before it is
            // hidden, since the tween left it squashed.
            FoamSurfaceState& st = *state;
            if (Transform* f = flat.get()) {
                f->SetLocalPosition(st.flattenedOriginalLocalPosition);
                f->SetLocalRotation(st.flattenedOriginalLocalRotation);
                f->SetLocalScale(st.flattenedOriginalLocalScale);
                f->gameObject().SetActive(false);
            }
            if (Transform* b = bubble.get()) {
                SetRenderersEnabled(&st.originalRenderers, true);
                b->SetLocalPosition(st.originalLocalPosition);
                b->SetLocalScale(st.originalLocalScale);
            }
            st.animationTween = {};
            // From here on the bubble can be popped again.
            st.bubblePopped = false;
            st.recoverTween = {};
        });
    s.recoverTween = recover;
}

// Without a partner the squashed bubble itself is the popped look, so its renderers stay on and
// the recovery has no visibility to restore.
void ControlPlayer::PopBubbleWithScaleFallback(Transform* t, const FoamSurfaceStatePtr& state) {
    FoamSurfaceState& s = *state;
    TweenSystem& tweens = TweenSystem::Of(world());
    s.poppedLocalScale = Squashed(s.originalLocalScale, bubblePopScale);
    s.poppedLocalPosition = s.originalLocalPosition - Vector3{0, kPopSink, 0};
    Sequence pop = tweens.Sequence();
    pop.Append(tweens.ScaleTo(t, s.poppedLocalScale, bubblePopDuration).SetEase(Ease::OutQuad))
        .Join(tweens.LocalMoveTo(t, s.poppedLocalPosition, bubblePopDuration).SetEase(Ease::OutQuad))
        .SetTarget(t);
    s.animationTween = pop;
    ScheduleBubbleRecover(t, state, &ControlPlayer::RecoverScaledBubble);
}

void ControlPlayer::RecoverScaledBubble(Transform* t, const FoamSurfaceStatePtr& state) {
    FoamSurfaceState& s = *state;
    TweenSystem& tweens = TweenSystem::Of(world());
    Sequence recover = tweens.Sequence();
    // OutBack carries the scale past the original before it settles, which gives the spring; the
    // position uses OutQuad and rises without overshoot.
    recover.Append(tweens.ScaleTo(t, s.originalLocalScale, bubbleRecoverDuration).SetEase(Ease::OutBack))
        .Join(tweens.LocalMoveTo(t, s.originalLocalPosition, bubbleRecoverDuration).SetEase(Ease::OutQuad))
        .OnComplete([state] {
            state->animationTween = {};
            state->bubblePopped = false;
            state->recoverTween = {};
        });
    s.recoverTween = recover;
}

// Waits, then tries the recovery that matches the way the bubble was popped, passed as a member
// pointer. The bubble is held weakly during the wait, so a destroyed one arrives as null and is
// ignored.
void ControlPlayer::ScheduleBubbleRecover(Transform* t, const FoamSurfaceStatePtr& state,
                                          BubbleRecoverAction recoverAction) {
    Ref<Transform> bubble = t;
    // The wait targets this controller: it ends with it instead of calling into a destroyed player.
    state->recoverTween = TweenSystem::Of(world())
                              .Sequence()
                              .AppendInterval(bubbleRecoverDelay)
                              .AppendCallback([this, bubble, state, recoverAction] {
                                  TryStartBubbleRecover(bubble.get(), state, recoverAction);
                              })
                              .SetTarget(this);
}

// While the character is still on the bubble this queues itself again, without a limit on the
// number of tries. An interval set to 0 becomes 0.05 s, about 20 checks a second.
void ControlPlayer::TryStartBubbleRecover(Transform* t, const FoamSurfaceStatePtr& state,
                                          BubbleRecoverAction recoverAction) {
    if (!t || !state || !state->bubblePopped) return;
    if (IsPlayerOnBubbleSurface(state.get())) {
        Ref<Transform> bubble = t;
        state->recoverTween = TweenSystem::Of(world())
                                  .Sequence()
                                  .AppendInterval(std::max(bubbleRecoverBlockedCheckInterval, kMinRecheckInterval))
                                  .AppendCallback([this, bubble, state, recoverAction] {
                                      TryStartBubbleRecover(bubble.get(), state, recoverAction);
                                  })
                                  .SetTarget(this);
        return;
    }
    if (recoverAction) (this->*recoverAction)(t, state);
}

// Asks the bubble's own contact component first, then the grown original bounds, and last the full
// surface search.
bool ControlPlayer::IsPlayerOnBubbleSurface(const FoamSurfaceState* state) {
    if (!state) return false;
    if (FoamSurfaceObject* so = state->surfaceObject.get(); so && so->PlayerInside()) return true;
    Vector3 p = GetFoamFootPosition();
    // These bounds were recorded with the state, before the pop; the popped model is lower and
    // flatter, so its current bounds would lose a character standing there.
    if (state->hasOriginalWorldBounds) {
        Bounds grown = state->originalWorldBounds;
        grown.Expand(Vector3{foamSurfaceSearchRadius, foamSurfaceVerticalTolerance, foamSurfaceSearchRadius});
        if (grown.Contains(p)) return true;
    }
    FoamSurfaceEntry e;
    // The search can rebuild the surface cache and clear the state map; `state` stays valid
    // because the caller holds a shared pointer to it.
    if (!TryFindFoamSurface(e) || e.kind != FoamSurfaceKind::BubbleWrap) return false;
    auto it = s_foamSurfaceStates.find(e.transform.get());
    // Comparing the state tells this bubble from a neighbour: standing on another one does not
    // hold up its recovery.
    return it != s_foamSurfaceStates.end() && it->second.get() == state;
}
