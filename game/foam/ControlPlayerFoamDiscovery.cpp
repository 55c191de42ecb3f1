// ControlPlayer: which single bubble or key is under the character's feet. Surfaces are found through
// their trigger volumes, through the collider below, or through a per-scene grid of 2 × 2 world-unit
// cells over every surface's renderer bounds; scene objects are classified by their names when they
// carry no FoamSurfaceObject.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <typeinfo>
#include <utility>

#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "game/foam/FoamSurfaceObject.h"
#include "game/player/ControlPlayer.h"

using namespace engine;

bool ControlPlayer::s_foamSurfaceCacheReady = false;
int32_t ControlPlayer::s_foamSurfaceCacheSceneHandle = 0;
uint64_t ControlPlayer::s_foamSurfaceCacheWorldId = 0;
std::vector<FoamSurfaceEntry> ControlPlayer::s_foamSurfaceEntries;
std::vector<FoamSurfaceEntry> ControlPlayer::s_flatBubbleSurfaceEntries;
std::unordered_map<FoamSurfaceCell, std::vector<uint32_t>, FoamSurfaceCellHash> ControlPlayer::s_foamSurfaceCells;
std::unordered_map<const Transform*, ControlPlayer::FoamSurfaceStatePtr> ControlPlayer::s_foamSurfaceStates;
std::unordered_map<FoamSurfaceCell, std::vector<uint32_t>, FoamSurfaceCellHash> ControlPlayer::s_flatBubbleCells;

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

// The cell list the last entry went to (lists of an unordered_map stay put until it is cleared).
FoamSurfaceCell g_lastCell;
std::vector<uint32_t>* g_lastCellList = nullptr;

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

namespace {

enum NameClass : uint8_t { kKeyboardName = 1, kBubbleName = 2, kFlatName = 4 };

// "jianpan" and "paomo…" are the romanised words the level artists name their objects with: keyboard,
// foam; "xiao/zhong/da" are small, medium and large, "bian" flattened. The Latin words match in any
// letter case, the Chinese ones as they are. One pass over a lower-cased copy answers all three tests,
// so building the index classifies every object of a big scene cheaply.
uint8_t ClassifyName(std::string_view name) {
    char buffer[128];
    std::string lowered;
    std::string_view low;
    if (name.size() <= sizeof buffer) {
        for (size_t i = 0; i < name.size(); ++i) buffer[i] = LowerAscii(name[i]);
        low = {buffer, name.size()};
    } else {
        lowered.resize(name.size());
        for (size_t i = 0; i < name.size(); ++i) lowered[i] = LowerAscii(name[i]);
        low = lowered;
    }
    auto has = [low](std::string_view v) { return low.find(v) != std::string_view::npos; };
    // Every Latin bubble word holds "paomo"; the Chinese words need bytes beyond ASCII.
    bool paomo = has("paomo");
    bool wide = std::any_of(low.begin(), low.end(), [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; });
    uint8_t c = 0;
    if (has("jianpan") || has("keyboard") || (wide && (has("按键") || has("键盘")))) c |= kKeyboardName;
    if (paomo && has("paomobian")) {
        c |= kFlatName;
    } else if ((paomo && (has("xiaopaomo") || has("zhongpaomo") || has("dapaomo") || low.starts_with("paomo"))) ||
               (wide && (has("泡泡") || has("泡沫")))) {
        c |= kBubbleName;
    }
    return c;
}

}  // namespace

bool ControlPlayer::IsKeyboardSurfaceName(std::string_view objectName) {
    return objectName.data() && (ClassifyName(objectName) & kKeyboardName);
}

bool ControlPlayer::IsFlattenedBubbleSurfaceName(std::string_view objectName) {
    return objectName.data() && (ClassifyName(objectName) & kFlatName);
}

bool ControlPlayer::IsBubbleWrapSurfaceName(std::string_view objectName) {
    return objectName.data() && (ClassifyName(objectName) & kBubbleName);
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

namespace {

// The list of a cell, made with room for a cell's worth of small bubbles so that filling the grid of a
// big sheet does not grow every list several times over.
std::vector<uint32_t>& CellList(FoamSurfaceCell cell) {
    std::vector<uint32_t>& list = ControlPlayer::s_foamSurfaceCells[cell];
    if (list.capacity() == 0) list.reserve(16);
    return list;
}

}  // namespace

void ControlPlayer::AddFoamSurfaceEntry(FoamSurfaceEntry entry, const Bounds& bounds) {
    auto index = static_cast<uint32_t>(s_foamSurfaceEntries.size());
    s_foamSurfaceEntries.push_back(std::move(entry));
    FoamSurfaceCell lo = GetFoamSurfaceCell(bounds.min());
    FoamSurfaceCell hi = GetFoamSurfaceCell(bounds.max());
    if (lo == hi) {
        // Most surfaces lie in one cell, often the cell of the surface indexed before them.
        if (!g_lastCellList || !(g_lastCell == lo)) {
            g_lastCell = lo;
            g_lastCellList = &CellList(lo);
        }
        g_lastCellList->push_back(index);
        return;
    }
    for (int32_t x = lo.x; x <= hi.x; ++x)
        for (int32_t y = lo.y; y <= hi.y; ++y) CellList({x, y}).push_back(index);
}

namespace {

// What an object inherits from itself and its ancestors for the index: the nearest flattened model,
// the nearest object named as a surface, and whether a FoamSurfaceObject marks it.
struct IndexContext {
    Transform* flat = nullptr;
    Transform* matched = nullptr;
    FoamSurfaceKind kind = FoamSurfaceKind::None;
    bool marked = false;
};

// A surface known by name, with the bounds it goes into the grid with.
struct NamedSurface {
    FoamSurfaceEntry entry;
    Bounds bounds;
};

struct IndexScan {
    std::vector<FoamSurfaceEntry>& flats;
    std::vector<FoamSurfaceObject*>& surfaces;
    std::vector<NamedSurface>& named;

    // Classifies the object itself; what its components add comes from the caller.
    static IndexContext Enter(GameObject& g, IndexContext ctx) {
        uint8_t names = ClassifyName(g.name());
        Transform* t = &g.transform();
        if (names & kFlatName) ctx.flat = t;
        if (names & kKeyboardName) {
            ctx.matched = t;
            ctx.kind = FoamSurfaceKind::Keyboard;
        } else if (names & kBubbleName) {
            ctx.matched = t;
            ctx.kind = FoamSurfaceKind::BubbleWrap;
        }
        return ctx;
    }

    // The entry and its bounds are made while the renderer is at hand: in a big scene it would be out
    // of the cache again by the time the grid is filled.
    void AddRenderer(GameObject& g, Renderer* r, const IndexContext& ctx) {
        if (ctx.flat) flats.push_back({ctx.flat, r, nullptr, FoamSurfaceKind::BubbleWrap});
        else if (ctx.matched && !ctx.marked && g.activeInHierarchy())
            named.push_back({{ctx.matched, r, nullptr, ctx.kind}, r->bounds()});
    }
};

// The walk over the scene that reads each object's components: parents before children and
// components in order, as the engine lists objects; every object is classified once instead of once
// per renderer below it.
struct ComponentScan : IndexScan {
    std::vector<Renderer*>& renderers;  // the renderers of one object

    void Visit(GameObject& g, IndexContext ctx) {
        ctx = Enter(g, ctx);
        Transform* t = &g.transform();
        renderers.clear();
        for (const auto& c : g.components()) {
            // The transform is recognised by its address alone, mesh filters by their type without a cast.
            if (c.get() == t) continue;
            const Component& component = *c;
            const std::type_info& type = typeid(component);
            if (type == typeid(MeshFilter)) continue;
            if (type == typeid(MeshRenderer)) {
                renderers.push_back(static_cast<MeshRenderer*>(c.get()));
            } else if (auto* r = dynamic_cast<Renderer*>(c.get())) {
                renderers.push_back(r);
            } else if (auto* so = dynamic_cast<FoamSurfaceObject*>(c.get())) {
                surfaces.push_back(so);
                ctx.marked = true;
            }
        }
        for (Renderer* r : renderers) AddRenderer(g, r, ctx);
        for (Transform* child : t->children()) Visit(child->gameObject(), ctx);
    }
};

// The same walk without touching components: the scene's renderers and surface components come from
// the world's index by type, which lists them in the order they were added. Where that order runs
// alongside the walk (the usual case: objects built or loaded parents first, in order), each object
// takes its run of entries from the lists; loading every object's component list is what makes a big
// scene slow. When the lists are not used up in step the order differs somewhere, and the caller
// falls back to the component walk.
// The lists hold the components of every scene (the persistent one too); those of other scenes are
// stepped over where they come up.
struct TypeIndexScan : IndexScan {
    const Scene* scene;
    const std::vector<Renderer*>& allRenderers;
    const std::vector<FoamSurfaceObject*>& allSurfaces;
    size_t nextRenderer = 0;
    size_t nextSurface = 0;

    // Moves `next` to the first component of `list` on `g`; false when the next one of this scene is
    // on another object (or the list is used up).
    template <typename T>
    bool At(const std::vector<T*>& list, size_t& next, const GameObject* g) const {
        for (; next < list.size(); ++next) {
            const GameObject& owner = list[next]->gameObject();
            if (&owner == g) return true;
            if (owner.scene() == scene) return false;
        }
        return false;
    }

    void Visit(GameObject& g, IndexContext ctx) {
        ctx = Enter(g, ctx);
        // Surface components are not renderers, so marking before the renderers is the same as the
        // component walk marking on the way through the object's list.
        for (; At(allSurfaces, nextSurface, &g); ++nextSurface) {
            surfaces.push_back(allSurfaces[nextSurface]);
            ctx.marked = true;
        }
        for (; At(allRenderers, nextRenderer, &g); ++nextRenderer) AddRenderer(g, allRenderers[nextRenderer], ctx);
        for (Transform* child : g.transform().children()) Visit(child->gameObject(), ctx);
    }
    // Whether every component of this scene in the lists was taken by its object.
    bool InStep() {
        At(allRenderers, nextRenderer, nullptr);
        At(allSurfaces, nextSurface, nullptr);
        return nextRenderer == allRenderers.size() && nextSurface == allSurfaces.size();
    }
};

}  // namespace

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
    s_flatBubbleCells.clear();
    g_lastCellList = nullptr;
    if (!scene) {
        s_foamSurfaceCells.clear();
        return;
    }
    // The cell lists are emptied rather than freed: a rebuild for the same course (a restart reloads
    // the scene) fills the same cells again. Cells left empty are dropped once the grid is filled.
    for (auto& cell : s_foamSurfaceCells) cell.second.clear();

    // Flattened models (hidden ones included) are collected on the way; they are never surfaces.
    // Scratch lists kept between builds, so a rebuild of a big scene does not grow them again.
    static std::vector<FoamSurfaceObject*> s_surfaces;
    static std::vector<NamedSurface> s_named;
    static std::vector<Renderer*> s_renderers;
    s_surfaces.clear();
    s_named.clear();
    const std::vector<Renderer*> renderers = world.FindObjectsOfType<Renderer>(true);
    const std::vector<FoamSurfaceObject*> surfaceObjects = world.FindObjectsOfType<FoamSurfaceObject>(true);
    const std::vector<GameObject*> roots = scene->GetRootGameObjects();
    TypeIndexScan scan{{s_flatBubbleSurfaceEntries, s_surfaces, s_named}, scene, renderers, surfaceObjects};
    for (GameObject* root : roots) scan.Visit(*root, {});
    if (!scan.InStep()) {
        s_flatBubbleSurfaceEntries.clear();
        s_surfaces.clear();
        s_named.clear();
        ComponentScan walk{{s_flatBubbleSurfaceEntries, s_surfaces, s_named}, s_renderers};
        for (GameObject* root : roots) walk.Visit(*root, {});
    }

    for (uint32_t i = 0; i < s_flatBubbleSurfaceEntries.size(); ++i)
        s_flatBubbleCells[GetFoamSurfaceCell(s_flatBubbleSurfaceEntries[i].transform->position())].push_back(i);

    s_foamSurfaceEntries.reserve(s_surfaces.size() + s_named.size());
    // Surfaces marked with a component; one without an active renderer cannot be located and is left out.
    for (FoamSurfaceObject* surface : s_surfaces) {
        FoamSurfaceEntry entry = ComponentEntry(*surface);
        Renderer* r = entry.renderer.get();
        if (!r) continue;
        AddFoamSurfaceEntry(std::move(entry), r->bounds());
    }
    // Surfaces known by name: one entry per active renderer.
    for (NamedSurface& named : s_named) AddFoamSurfaceEntry(std::move(named.entry), named.bounds);
    std::erase_if(s_foamSurfaceCells, [](const auto& cell) { return cell.second.empty(); });
    g_lastCellList = nullptr;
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
        if (!c || !c->isTrigger()) continue;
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
            for (uint32_t index : it->second) {
                const FoamSurfaceEntry& e = s_foamSurfaceEntries[index];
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
