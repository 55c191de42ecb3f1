#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiComponentLookup.h"
#include "engine/ui/UiDrawBuilder.h"

namespace engine {

UiSystem& UiSystem::Of(World& world) {
    if (UiSystem* ui = world.GetService<UiSystem>()) return *ui;
    Input::Of(world);
    UiSystem& ui = world.AddService(std::make_unique<UiSystem>(world));
    EventSystem::Of(world);
    return ui;
}

void UiSystem::Register(Canvas& canvas) {
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end()) canvases_.push_back(&canvas);
}
void UiSystem::Unregister(Canvas& canvas) { std::erase(canvases_, &canvas); }
void UiSystem::Register(Selectable& s) {
    if (std::find(selectables_.begin(), selectables_.end(), &s) == selectables_.end()) selectables_.push_back(&s);
}
void UiSystem::Unregister(Selectable& s) { std::erase(selectables_, &s); }

void UiSystem::LayoutChildren(Transform& parent, const Rect& parentRect) {
    for (Transform* child : parent.children()) {
        if (auto* rt = ui_detail::FindRect(child->gameObject())) {
            rt->Layout(parentRect);
            LayoutChildren(*child, rt->rect());
        } else {
            // A plain Transform in between: its children lay out around its origin.
            LayoutChildren(*child, Rect{});
        }
    }
}

void UiSystem::SortedRootCanvases(std::vector<Canvas*>& out) const {
    out.clear();
    for (Canvas* c : canvases_)
        if (c->isRootCanvas()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
}

void UiSystem::UpdateLayout() {
    for (size_t i = 0; i < selectables_.size(); ++i) selectables_[i]->UpdateVisualState();
    SortedRootCanvases(scratchCanvases_);
    for (Canvas* c : scratchCanvases_) c->LayoutTree();
}

void UiSystem::Walk(Transform& node, float alpha, bool blocks, UiDrawBuilder* draw) {
    GameObject& go = node.gameObject();
    if (!go.activeInHierarchy()) return;
    Graphic* graphic = nullptr;
    RectTransform* rect = nullptr;
    for (const auto& c : go.components()) {
        Component* comp = c.get();
        if (ui_detail::IsTransform(*comp)) continue;
        if (ui_detail::IsGraphic(*comp)) {
            auto* g = static_cast<Graphic*>(comp);
            if (!graphic || (!graphic->enabled() && g->enabled())) graphic = g;
        } else if (ui_detail::IsGroup(*comp)) {
            auto* group = static_cast<CanvasGroup*>(comp);
            if (group->enabled()) {
                float a = Mathf::Clamp01(group->alpha);
                alpha = group->ignoreParentGroups ? a : alpha * a;
                blocks = group->ignoreParentGroups ? group->blocksRaycasts : (blocks && group->blocksRaycasts);
            }
        } else if (ui_detail::IsRect(*comp)) {
            rect = static_cast<RectTransform*>(comp);
        }
    }
    if (graphic && rect && graphic->enabled()) {
        if (draw) {
            const Transform& t = node;
            Vector3 p = t.position();
            Vector3 s = t.lossyScale();
            Rect local = rect->rect();
            UiPlacement place;
            float x0 = p.x + local.x * s.x, x1 = p.x + local.xMax() * s.x;
            float y0 = p.y + local.y * s.y, y1 = p.y + local.yMax() * s.y;
            place.rect = {std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
            place.pivot = rect->pivot;
            Quaternion q = t.rotation();
            float rz = 0;
            if (std::fabs(q.x) + std::fabs(q.y) + std::fabs(q.z) > 1e-6f) {
                rz = q.eulerAngles().z;
                if (std::fabs(rz) < 1e-4f || std::fabs(rz - 360) < 1e-4f) rz = 0;
            }
            place.rotationDegrees = rz;
            place.scale = std::fabs(s.y);
            place.alpha = alpha;
            if (place.rect.width > 0 && place.rect.height > 0) graphic->Populate(*draw, place);
        }
        if (buildTargets_ && graphic->raycastTarget && blocks) targets_.push_back({graphic, rect});
    }
    for (Transform* child : node.children()) Walk(*child, alpha, blocks, draw);
}

void UiSystem::RefreshTargets() {
    UpdateLayout();
    targets_.clear();
    buildTargets_ = true;
    for (Canvas* c : scratchCanvases_)
        if (c->isActiveAndEnabled()) Walk(c->transform(), 1, true, nullptr);
    buildTargets_ = false;
}

void UiSystem::PostLateUpdate(World&, float) {
    UpdateLayout();
    UiDrawBuilder builder(drawList_);
    for (Canvas* c : scratchCanvases_)
        if (c->isActiveAndEnabled()) Walk(c->transform(), 1, true, &builder);
    builder.Finish();
}

GameObject* UiSystem::Raycast(Vector2 screenPoint) const {
    for (auto it = targets_.rbegin(); it != targets_.rend(); ++it) {
        Graphic* g = it->graphic.get();
        if (!g || !g->isActiveAndEnabled()) continue;
        if (it->rect->ContainsScreenPoint(screenPoint)) return &g->gameObject();
    }
    return nullptr;
}

void UiSystem::RaycastAll(Vector2 screenPoint, std::vector<GameObject*>& out) const {
    out.clear();
    for (auto it = targets_.rbegin(); it != targets_.rend(); ++it) {
        Graphic* g = it->graphic.get();
        if (!g || !g->isActiveAndEnabled()) continue;
        if (it->rect->ContainsScreenPoint(screenPoint)) out.push_back(&g->gameObject());
    }
}

std::optional<Rect> UiSystem::ScreenRectOf(GameObject& object) {
    auto* rt = object.GetComponent<RectTransform>();
    if (!rt) return std::nullopt;
    UpdateLayout();
    return rt->screenRect();
}

std::optional<Vector2> UiSystem::ScreenPointOf(GameObject& object) {
    auto r = ScreenRectOf(object);
    if (!r) return std::nullopt;
    return r->center();
}

}  // namespace engine
