/*
 * Lays out the registered canvases, then walks their trees to fill the draw list or to collect
 * pointer targets. UpdateLayout leaves the sorted root canvases in scratchCanvases_, and both
 * RefreshTargets and PostLateUpdate call it before looping over them. Walk serves both: it draws
 * when given a builder and collects targets while buildTargets_ is set. Raycasts do no layout of
 * their own; they search the targets of the last RefreshTargets from the back, where the top-most
 * ones are.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiComponentLookup.h"
#include "engine/ui/UiDrawBuilder.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace engine {

UiSystem& UiSystem::Of(World& world) {
    if (UiSystem* ui = world.GetService<UiSystem>()) return *ui;
    Input::Of(world);
    UiSystem& ui = world.AddService(std::make_unique<UiSystem>(world));
    EventSystem::Of(world);
    return ui;
}

void UiSystem::Register(Canvas& canvas) {
    // A second registration is ignored, so a canvas is not laid out and drawn twice.
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end()) canvases_.push_back(&canvas);
}
void UiSystem::Unregister(Canvas& canvas) { std::erase(canvases_, &canvas); }
void UiSystem::Register(Selectable& s) {
    if (std::find(selectables_.begin(), selectables_.end(), &s) == selectables_.end()) selectables_.push_back(&s);
}
void UiSystem::Unregister(Selectable& s) { std::erase(selectables_, &s); }

namespace {

// Lays out the children of `parent` inside `parentRect`, after the parent's layout group (if any)
// has placed them; recursively.
void LayoutChildrenOf(Transform& parent, const Rect& parentRect, VerticalLayoutGroup* group) {
    // Arrange writes the children's anchors, sizes and offsets, so it has to run before the Layout
    // calls below that turn them into rectangles.
    if (group) group->Arrange(parentRect);
    for (Transform* child : parent.children()) {
        const ui_detail::LayoutParts parts = ui_detail::FindLayoutParts(child->gameObject());
        if (parts.rect) {
            if (parts.fitter) parts.fitter->Fit();
            parts.rect->Layout(parentRect);
            LayoutChildrenOf(*child, parts.rect->rect(), parts.group);
        } else {
            // A plain Transform in between: its children lay out around its origin.
            LayoutChildrenOf(*child, Rect{}, parts.group);
        }
    }
}

}  // namespace

void UiSystem::LayoutChildren(Transform& parent, const Rect& parentRect) {
    LayoutChildrenOf(parent, parentRect, ui_detail::FindLayoutGroup(parent.gameObject()));
}

void UiSystem::SortedRootCanvases(std::vector<Canvas*>& out) const {
    out.clear();
    for (Canvas* c : canvases_)
        if (c->isRootCanvas()) out.push_back(c);
    // Stable, so canvases with equal sortingOrder keep their registration order: A(1), B(0), C(0)
    // becomes B, C, A.
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
}

void UiSystem::UpdateLayout() {
    // Looping by index against the current size stays valid if a visual update adds a selectable,
    // where an iterator could dangle. It runs before the layout so that changes to rectangles show
    // in the same pass.
    for (size_t i = 0; i < selectables_.size(); ++i) selectables_[i]->UpdateVisualState();
    SortedRootCanvases(scratchCanvases_);
    for (Canvas* c : scratchCanvases_) c->LayoutTree();
}

namespace {

// Where a node's rectangle lands in the space it is drawn in: screen pixels, or the units of its
// world-space canvas.
void PlaceRect(const Transform& t, const Rect& local, const Matrix4x4* toCanvas, UiPlacement& place) {
    Vector3 p, s;
    Quaternion q;
    if (!toCanvas) {
        p = t.position();
        s = t.lossyScale();
        q = t.rotation();
    } else {
        // Column 3 is the node's origin in canvas units, the lengths of columns 0 and 1 are its
        // scale, and the direction of column 0 is its turn. A column 0 of (0, 2, 0) gives scale 2
        // and 90 degrees.
        Matrix4x4 m = *toCanvas * t.localToWorldMatrix();
        p = m.GetColumn3(3);
        Vector3 cx = m.GetColumn3(0), cy = m.GetColumn3(1);
        s = {cx.magnitude(), cy.magnitude(), 1};
        float rz = std::atan2(cx.y, cx.x) * Mathf::Rad2Deg;
        q = Quaternion::Euler(0, 0, rz);
    }
    float x0 = p.x + local.x * s.x, x1 = p.x + local.xMax() * s.x;
    float y0 = p.y + local.y * s.y, y1 = p.y + local.yMax() * s.y;
    // Sorting the edges keeps the size positive under a negative scale: origin 100, local x from 0
    // to 20 and scale -1 give edges 100 and 80, so the rectangle starts at 80 and is 20 wide.
    // Rotation is not applied here but passed on separately.
    place.rect = {std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
    float rz = 0;
    // Snapping tiny angles, and those close to 360, to exactly 0 matters because Walk compares
    // rotationDegrees with 0 before it culls.
    if (std::fabs(q.x) + std::fabs(q.y) + std::fabs(q.z) > 1e-6f) {
        rz = q.eulerAngles().z;
        if (std::fabs(rz) < 1e-4f || std::fabs(rz - 360) < 1e-4f) rz = 0;
    }
    place.rotationDegrees = rz;
    place.scale = std::fabs(s.y);
}

Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    // Rectangles that do not overlap give a zero size, not a negative one: x ranges 0 to 10 and 20
    // to 30 give x0 = 20, x1 = 10 and width 0.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace

// `state` is taken by value, so what a node changes reaches its own subtree but not its siblings.
// An inactive node ends the walk for everything below it.
void UiSystem::Walk(Transform& node, WalkState state, UiDrawBuilder* draw) {
    GameObject& go = node.gameObject();
    if (!go.activeInHierarchy()) return;
    Graphic* graphic = nullptr;
    RectTransform* rect = nullptr;
    bool masks = false;
    for (const auto& c : go.components()) {
        Component* comp = c.get();
        if (ui_detail::IsTransform(*comp)) continue;
        if (ui_detail::IsGraphic(*comp)) {
            auto* g = static_cast<Graphic*>(comp);
            // Keeps the first graphic, unless that one is disabled and a later one is enabled.
            if (!graphic || (!graphic->enabled() && g->enabled())) graphic = g;
        } else if (ui_detail::IsGroup(*comp)) {
            auto* group = static_cast<CanvasGroup*>(comp);
            if (group->enabled()) {
                float a = Mathf::Clamp01(group->alpha);
                // A group of alpha 0.5 under another of 0.5 gives 0.25, or 0.5 with
                // ignoreParentGroups. The placement reads state.alpha after the loop, so the group
                // also affects a graphic on its own object, whatever the component order.
                state.alpha = group->ignoreParentGroups ? a : state.alpha * a;
                state.blocks = group->ignoreParentGroups ? group->blocksRaycasts : (state.blocks && group->blocksRaycasts);
            }
        } else if (ui_detail::IsRect(*comp)) {
            rect = static_cast<RectTransform*>(comp);
        } else if (ui_detail::IsMask(*comp)) {
            masks = masks || static_cast<Behaviour*>(comp)->enabled();
        }
    }
    UiPlacement place;
    const bool placed = rect && ((graphic && graphic->enabled()) || masks);
    if (placed) {
        PlaceRect(node, rect->rect(), state.toCanvas, place);
        place.pivot = rect->pivot;
        place.alpha = state.alpha;
    }
    // The graphic on the mask's own object is not clipped by it (the viewport's background).
    place.clipped = state.clipped;
    place.clip = state.clip;
    // A rotated graphic is not culled, since place.rect is its unrotated rectangle and may miss
    // the clip while the turned corners reach into it.
    if (graphic && rect && graphic->enabled()) {
        // Wholly outside the mask: neither drawn nor hit (the many cards scrolled out of a list).
        const bool hidden = state.clipped && place.rotationDegrees == 0 &&
                            (place.rect.xMax() <= state.clip.x || place.rect.x >= state.clip.xMax() ||
                             place.rect.yMax() <= state.clip.y || place.rect.y >= state.clip.yMax());
        if (draw && !hidden && place.rect.width > 0 && place.rect.height > 0) graphic->Populate(*draw, place);
        if (buildTargets_ && graphic->raycastTarget && state.blocks && !hidden)
            targets_.push_back({graphic, rect, state.clipped, state.clip});
    }
    if (masks && rect) {
        // Nested masks narrow each other: an x range of 0 to 100 with an inner mask of 50 to 150
        // leaves 50 to 100.
        state.clip = state.clipped ? Intersect(state.clip, place.rect) : place.rect;
        state.clipped = true;
    }
    // Children come after their parent's graphic and in sibling order; drawing and raycasts both
    // take this order as back to front.
    for (Transform* child : node.children()) Walk(*child, state, draw);
}

void UiSystem::RefreshTargets() {
    UpdateLayout();
    targets_.clear();
    // The flag is set for these walks alone, so the drawing walks leave the targets as they are.
    // World-space canvases are passed over because their clips are in canvas units, while targets
    // are tested in screen pixels.
    buildTargets_ = true;
    for (Canvas* c : scratchCanvases_)
        if (c->isActiveAndEnabled() && !c->isWorldSpace()) Walk(c->transform(), {}, nullptr);
    buildTargets_ = false;
}

void UiSystem::PostLateUpdate(World&, float) {
    UpdateLayout();
    UiDrawBuilder builder(drawList_);
    size_t worldCount = 0;
    for (Canvas* c : scratchCanvases_) {
        if (!c->isActiveAndEnabled()) continue;
        if (!c->isWorldSpace()) {
            Walk(c->transform(), {}, &builder);
            continue;
        }
        // Layers are reused from the last frame and the vector grows only here, before `layer` is
        // bound, so that reference holds through the walk.
        if (worldCount == drawList_.worldCanvases.size()) drawList_.worldCanvases.emplace_back();
        UiWorldCanvas& layer = drawList_.worldCanvases[worldCount++];
        layer.localToWorld = c->transform().localToWorldMatrix();
        const Matrix4x4 toCanvas = layer.localToWorld.inverse();
        WalkState state;
        state.toCanvas = &toCanvas;
        UiDrawBuilder worldBuilder(layer.items);
        Walk(c->transform(), state, &worldBuilder);
        worldBuilder.Finish();
    }
    // Drops surplus layers: three last frame and one now leaves one.
    drawList_.worldCanvases.resize(worldCount);
    // Has to come before Finish, which cuts the list at the number of items added, and after the
    // walks so that the frame is drawn last.
    DrawSelectionFrame(builder);
    builder.Finish();
}

void UiSystem::DrawSelectionFrame(UiDrawBuilder& builder) {
    // A frame around the gamepad's selection, on top of everything: a tint alone is hard to see on
    // coloured buttons.
    EventSystem* es = world_.GetService<EventSystem>();
    GameObject* selected = es ? es->selected() : nullptr;
    if (!selected || !selected->activeInHierarchy()) return;
    auto* rt = selected->GetComponent<RectTransform>();
    if (!rt) return;
    for (Transform* t = &selected->transform(); t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>(); c && c->isWorldSpace()) return;
    Rect r = rt->screenRect();
    // With width 5, a selection spanning x 100 to 200 gets a left bar at 90 to 95 and a right one
    // at 205 to 210, leaving a gap of 5. The horizontal bars run from 90 to 210 and own the
    // corners; the side bars start above the bottom one and end at the top one, so no pixel is
    // covered twice.
    const float w = selectionFrameWidth, gap = w;
    const float x0 = r.x - gap - w, y0 = r.y - gap - w, x1 = r.xMax() + gap, y1 = r.yMax() + gap;
    const Rect bars[] = {
        {x0, y0, x1 + w - x0, w}, {x0, y1, x1 + w - x0, w},          // bottom, top
        {x0, y0 + w, w, y1 - y0 - w}, {x1, y0 + w, w, y1 - y0 - w},  // left, right
    };
    for (const Rect& bar : bars) {
        UiQuad& q = builder.AddQuad();
        // The builder may hand back an item from the last frame, so its old fields are cleared
        // first.
        q = UiQuad{};
        q.rect = bar;
        q.color = selectionFrameColor;
    }
}

bool UiSystem::TargetHit(const Target& target, Vector2 screenPoint) {
    const Graphic* g = target.graphic.get();
    // Targets can outlive their graphics between refreshes. This test must come first, because
    // target.rect may be used only while the graphic exists.
    if (!g || !g->isActiveAndEnabled()) return false;
    if (target.clipped && !target.clip.Contains(screenPoint)) return false;
    return target.rect->ContainsScreenPoint(screenPoint);
}

GameObject* UiSystem::Raycast(Vector2 screenPoint) const {
    for (auto it = targets_.rbegin(); it != targets_.rend(); ++it)
        if (TargetHit(*it, screenPoint)) return &it->graphic.get()->gameObject();
    return nullptr;
}

void UiSystem::RaycastAll(Vector2 screenPoint, std::vector<GameObject*>& out) const {
    out.clear();
    for (auto it = targets_.rbegin(); it != targets_.rend(); ++it)
        if (TargetHit(*it, screenPoint)) out.push_back(&it->graphic.get()->gameObject());
}

std::optional<Rect> UiSystem::ScreenRectOf(GameObject& object) {
    auto* rt = object.GetComponent<RectTransform>();
    if (!rt) return std::nullopt;
    for (Transform* t = &object.transform(); t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>(); c && c->isWorldSpace()) return std::nullopt;
    // Refills scratchCanvases_, so this must not be called from within a loop over that list, such
    // as from a graphic's Populate.
    UpdateLayout();
    return rt->screenRect();
}

std::optional<Vector2> UiSystem::ScreenPointOf(GameObject& object) {
    auto r = ScreenRectOf(object);
    if (!r) return std::nullopt;
    return r->center();
}

}  // namespace engine
