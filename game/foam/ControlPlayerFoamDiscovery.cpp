// ControlPlayer: which single bubble or key is under the character's feet. Surfaces are found through
// their trigger volumes, through the collider below, or through a per-scene grid of 2 × 2 world-unit
// cells over every surface's renderer bounds; scene objects are classified by their names when they
// carry no FoamSurfaceObject.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"
#include "game/foam/FoamSurfaceObject.h"
#include "game/player/ControlPlayer.h"

using namespace engine;

bool ControlPlayer::s_foamSurfaceCacheReady = false;
int32_t ControlPlayer::s_foamSurfaceCacheSceneHandle = 0;
uint64_t ControlPlayer::s_foamSurfaceCacheWorldId = 0;
std::vector<FoamSurfaceEntry> ControlPlayer::s_foamSurfaceEntries;
std::vector<FoamSurfaceEntry> ControlPlayer::s_flatBubbleSurfaceEntries;
std::unordered_map<FoamSurfaceCell, std::vector<FoamSurfaceEntry>, FoamSurfaceCellHash> ControlPlayer::s_foamSurfaceCells;
std::unordered_map<const Transform*, ControlPlayer::FoamSurfaceStatePtr> ControlPlayer::s_foamSurfaceStates;

namespace {

// Scene handles are only distinct within one world, and a new world may reuse the address of an old
// one, so each world the index is built in gets a token with a number never used before.
class FoamSurfaceIndexToken final : public WorldService {
public:
    FoamSurfaceIndexToken() : id(++s_next) {}
    const uint64_t id;

private:
    static inline std::atomic<uint64_t> s_next{0};
};

uint64_t FoamSurfaceWorldId(World& world) {
    auto* token = world.GetService<FoamSurfaceIndexToken>();
    if (!token) token = &world.AddService(std::make_unique<FoamSurfaceIndexToken>());
    return token->id;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

Renderer* FirstActiveRenderer(Transform* root) {
    return root ? root->gameObject().GetComponentInChildren<Renderer>() : nullptr;
}

FoamSurfaceKind KindOf(const FoamSurfaceObject& surface) {
    return surface.kind == FoamSurfaceObject::SurfaceKind::Keyboard ? FoamSurfaceKind::Keyboard
                                                                    : FoamSurfaceKind::BubbleWrap;
}

// The surface made by a FoamSurfaceObject: its visual root and the first active renderer there.
FoamSurfaceEntry ComponentEntry(FoamSurfaceObject& surface) {
    Transform* root = surface.VisualRoot();
    return {root, FirstActiveRenderer(root), &surface, KindOf(surface)};
}

float SqrHorizontal(Vector3 a, Vector3 b) {
    float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

}  // namespace

// ---- names ----------------------------------------------------------------------------------------

bool ControlPlayer::ContainsIgnoreCase(std::string_view text, std::string_view value) {
    if (!text.data()) return false;
    if (value.size() > text.size()) return false;
    for (size_t i = 0; i + value.size() <= text.size(); ++i)
        if (EqualIgnoreCase(text.substr(i, value.size()), value)) return true;
    return false;
}

bool ControlPlayer::StartsWithIgnoreCase(std::string_view text, std::string_view value) {
    if (!text.data()) return false;
    return text.size() >= value.size() && EqualIgnoreCase(text.substr(0, value.size()), value);
}

bool ControlPlayer::EndsWithIgnoreCase(std::string_view text, std::string_view value) {
    if (!text.data()) return false;
    return text.size() >= value.size() && EqualIgnoreCase(text.substr(text.size() - value.size()), value);
}

// "jianpan" and "paomo…" are the romanised words the level artists name their objects with: keyboard,
// foam; "xiao/zhong/da" are small, medium and large, "bian" flattened.
bool ControlPlayer::IsKeyboardSurfaceName(std::string_view objectName) {
    return ContainsIgnoreCase(objectName, "jianpan") || ContainsIgnoreCase(objectName, "keyboard") ||
           objectName.find("按键") != std::string_view::npos || objectName.find("键盘") != std::string_view::npos;
}

bool ControlPlayer::IsFlattenedBubbleSurfaceName(std::string_view objectName) {
    return ContainsIgnoreCase(objectName, "paomobian");
}

bool ControlPlayer::IsBubbleWrapSurfaceName(std::string_view objectName) {
    if (IsFlattenedBubbleSurfaceName(objectName)) return false;
    return ContainsIgnoreCase(objectName, "xiaopaomo") || ContainsIgnoreCase(objectName, "zhongpaomo") ||
           ContainsIgnoreCase(objectName, "dapaomo") || StartsWithIgnoreCase(objectName, "paomo") ||
           objectName.find("泡泡") != std::string_view::npos || objectName.find("泡沫") != std::string_view::npos;
}

std::string ControlPlayer::GetBubbleVariantName(const Transform* surfaceTransform) {
    for (const Transform* t = surfaceTransform; t; t = t->parent()) {
        const std::string& n = t->gameObject().name();
        if (ContainsIgnoreCase(n, "_02") || EndsWithIgnoreCase(n, "02")) return "02";
        if (ContainsIgnoreCase(n, "_01") || EndsWithIgnoreCase(n, "01")) return "01";
    }
    return {};
}

bool ControlPlayer::TryGetFoamSurfaceKind(Transform* transformToCheck, FoamSurfaceKind& kind,
                                          Transform*& matchedTransform) {
    kind = FoamSurfaceKind::None;
    matchedTransform = nullptr;
    for (Transform* t = transformToCheck; t; t = t->parent()) {
        const std::string& n = t->gameObject().name();
        if (IsKeyboardSurfaceName(n)) {
            kind = FoamSurfaceKind::Keyboard;
            matchedTransform = t;
            return true;
        }
        if (IsBubbleWrapSurfaceName(n)) {
            kind = FoamSurfaceKind::BubbleWrap;
            matchedTransform = t;
            return true;
        }
    }
    return false;
}

bool ControlPlayer::TryGetFlattenedBubbleSurface(Transform* transformToCheck, Transform*& matchedTransform) {
    matchedTransform = nullptr;
    for (Transform* t = transformToCheck; t; t = t->parent()) {
        if (IsFlattenedBubbleSurfaceName(t->gameObject().name())) {
            matchedTransform = t;
            return true;
        }
    }
    return false;
}

// ---- the grid index -------------------------------------------------------------------------------

FoamSurfaceCell ControlPlayer::GetFoamSurfaceCell(Vector3 position) {
    constexpr float inv = 1.0f / FoamSurfaceCellSize;  // 0.5: a multiplication, not a division
    return {static_cast<int32_t>(std::floor(position.x * inv)), static_cast<int32_t>(std::floor(position.z * inv))};
}

void ControlPlayer::AddFoamSurfaceEntry(const FoamSurfaceEntry& entry, const Bounds& bounds) {
    s_foamSurfaceEntries.push_back(entry);
    FoamSurfaceCell lo = GetFoamSurfaceCell(bounds.min());
    FoamSurfaceCell hi = GetFoamSurfaceCell(bounds.max());
    for (int32_t x = lo.x; x <= hi.x; ++x)
        for (int32_t y = lo.y; y <= hi.y; ++y) s_foamSurfaceCells[{x, y}].push_back(entry);
}

void ControlPlayer::EnsureFoamSurfaceCache(World& world) {
    Scene* scene = world.activeScene();
    int32_t handle = scene ? scene->handle() : 0;
    uint64_t worldId = FoamSurfaceWorldId(world);
    if (s_foamSurfaceCacheReady && s_foamSurfaceCacheSceneHandle == handle && s_foamSurfaceCacheWorldId == worldId)
        return;
    s_foamSurfaceCacheReady = true;
    s_foamSurfaceCacheSceneHandle = handle;
    s_foamSurfaceCacheWorldId = worldId;
    s_foamSurfaceEntries.clear();
    s_flatBubbleSurfaceEntries.clear();
    s_foamSurfaceStates.clear();
    s_foamSurfaceCells.clear();
    if (!scene) return;

    auto inScene = [scene](const Component* c) { return c->gameObject().scene() == scene; };

    // Flattened models, shown only while their bubble is popped: hidden ones included.
    std::vector<Renderer*> renderers = world.FindObjectsOfType<Renderer>(true);
    for (Renderer* r : renderers) {
        if (!inScene(r)) continue;
        Transform* flat = nullptr;
        if (TryGetFlattenedBubbleSurface(&r->transform(), flat))
            s_flatBubbleSurfaceEntries.push_back({flat, r, nullptr, FoamSurfaceKind::BubbleWrap});
    }

    // Surfaces marked with a component; one without an active renderer cannot be located and is left out.
    for (FoamSurfaceObject* surface : world.FindObjectsOfType<FoamSurfaceObject>(true)) {
        if (!inScene(surface)) continue;
        FoamSurfaceEntry entry = ComponentEntry(*surface);
        if (!entry.renderer) continue;
        AddFoamSurfaceEntry(entry, entry.renderer->bounds());
    }

    // Surfaces known by name: one entry per active renderer.
    for (Renderer* r : renderers) {
        if (!inScene(r) || !r->gameObject().activeInHierarchy()) continue;
        Transform* flat = nullptr;
        if (TryGetFlattenedBubbleSurface(&r->transform(), flat)) continue;
        FoamSurfaceKind kind;
        Transform* matched = nullptr;
        if (!TryGetFoamSurfaceKind(&r->transform(), kind, matched)) continue;
        if (r->GetComponentInParent<FoamSurfaceObject>()) continue;
        AddFoamSurfaceEntry({matched, r, nullptr, kind}, r->bounds());
    }
}

ControlPlayer::FoamSurfaceStatePtr ControlPlayer::GetFoamSurfaceState(Transform* surfaceTransform) {
    if (!surfaceTransform) return nullptr;
    if (auto it = s_foamSurfaceStates.find(surfaceTransform); it != s_foamSurfaceStates.end()) {
        if (it->second->surface == surfaceTransform) return it->second;
        s_foamSurfaceStates.erase(it);  // left by a destroyed surface at the same address
    }
    EnsureFoamSurfaceCache(surfaceTransform->gameObject().world());

    auto state = std::make_shared<FoamSurfaceState>();
    Transform& t = *surfaceTransform;
    state->surface = surfaceTransform;
    state->originalLocalPosition = t.localPosition();
    state->originalLocalScale = t.localScale();
    state->originalWorldPosition = t.position();
    for (Renderer* r : t.gameObject().GetComponentsInChildren<Renderer>(true)) state->originalRenderers.emplace_back(r);
    state->surfaceObject = t.gameObject().GetComponentInParent<FoamSurfaceObject>();
    if (Renderer* r = FirstActiveRenderer(&t)) {
        state->originalWorldBounds = r->bounds();
        state->hasOriginalWorldBounds = true;
    }
    Transform* flat = nullptr;
    if (TryFindPairedFlattenedBubble(&t, flat)) {
        state->flattenedTransform = flat;
        state->flattenedOriginalLocalPosition = flat->localPosition();
        state->flattenedOriginalLocalRotation = flat->localRotation();
        state->flattenedOriginalLocalScale = flat->localScale();
    }
    s_foamSurfaceStates[surfaceTransform] = state;
    return state;
}

// ---- searches under the feet ----------------------------------------------------------------------

bool ControlPlayer::TryFindFoamSurface(FoamSurfaceEntry& surface) {
    return TryFindFoamSurfaceFromTriggers(surface) || TryFindFoamSurfaceFromCollider(surface) ||
           TryFindFoamSurfaceFromRenderers(surface);
}

bool ControlPlayer::TryFindFoamSurfaceFromTriggers(FoamSurfaceEntry& surface) {
    Vector3 foot = GetFoamFootPosition();
    foamTriggerHits_.clear();
    Physics::OverlapSphere(world(), foot, std::max(GroundedRadius, 0.25f), foamTriggerHits_, Physics::AllLayers,
                           QueryTriggerInteraction::Collide);
    float best = std::numeric_limits<float>::max();
    bool found = false;
    Transform* held = currentPressedKeyboard.get();
    for (Collider* c : foamTriggerHits_) {
        if (!c || !c->isTrigger) continue;
        FoamSurfaceObject* so = c->GetComponentInParent<FoamSurfaceObject>();
        if (!so) continue;
        Transform* root = so->VisualRoot();
        // The key held down wins over anything closer, so a key does not flicker between neighbours.
        if (held && so->kind == FoamSurfaceObject::SurfaceKind::Keyboard && root == held) {
            so->MarkPlayerContact();
            surface = {root, FirstActiveRenderer(root), so, FoamSurfaceKind::Keyboard};
            return true;
        }
        Vector3 q = c->ClosestPoint(foot);
        float d2 = (q - foot).sqrMagnitude();
        if (d2 < best) {
            so->MarkPlayerContact();
            surface = {root, FirstActiveRenderer(root), so, KindOf(*so)};
            best = d2;
            found = true;
        }
    }
    return found;
}

bool ControlPlayer::TryFindFoamSurfaceFromCollider(FoamSurfaceEntry& surface) {
    CharacterController* mover = _controller.get();
    float radius = std::max(GroundedRadius, 0.25f);
    float distance = std::max((mover ? mover->stepOffset : 0.0f) + 1.0f, 1.35f);
    RaycastHit hit;
    Vector3 origin = transform().position() + Vector3{0, 0.35f, 0};
    if (!Physics::SphereCast(world(), origin, radius, Vector3::down(), hit, distance, Physics::AllLayers,
                             QueryTriggerInteraction::Ignore) ||
        !hit.collider)
        return false;
    if (FoamSurfaceObject* so = hit.collider->GetComponentInParent<FoamSurfaceObject>()) {
        so->MarkPlayerContact();
        surface = ComponentEntry(*so);
        return true;
    }
    FoamSurfaceKind kind;
    Transform* matched = nullptr;
    if (!TryGetFoamSurfaceKind(&hit.collider->transform(), kind, matched)) return false;
    surface = {matched, FirstActiveRenderer(&hit.collider->transform()), nullptr, kind};
    return true;
}

bool ControlPlayer::TryFindFoamSurfaceFromRenderers(FoamSurfaceEntry& surface) {
    EnsureFoamSurfaceCache(world());
    if (s_foamSurfaceEntries.empty()) return false;
    Vector3 p = GetFoamFootPosition();
    FoamSurfaceCell cell = GetFoamSurfaceCell(p);
    float maxD2 = foamSurfaceSearchRadius * foamSurfaceSearchRadius;
    float best = std::numeric_limits<float>::max();
    const FoamSurfaceEntry* result = nullptr;
    for (int32_t x = cell.x - 1; x <= cell.x + 1; ++x) {
        for (int32_t y = cell.y - 1; y <= cell.y + 1; ++y) {
            auto it = s_foamSurfaceCells.find({x, y});
            if (it == s_foamSurfaceCells.end()) continue;
            for (const FoamSurfaceEntry& e : it->second) {
                Renderer* r = e.renderer.get();
                if (!r || !e.transform || !r->gameObject().activeInHierarchy()) continue;
                Bounds b = r->bounds();
                if (p.y < b.min().y - 0.5f || p.y > b.max().y + foamSurfaceVerticalTolerance) continue;
                float d2 = SqrHorizontal(p, b.ClosestPoint(p));
                if (d2 > maxD2 || !(d2 < best)) continue;
                result = &e;
                best = d2;
            }
        }
    }
    if (!result) return false;
    surface = *result;
    return true;
}
