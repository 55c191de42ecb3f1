#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/UiSystem.h"

namespace engine {
namespace {

// The handlers of type H on one object that may receive events now.
template <typename H>
void HandlersOn(GameObject& go, std::vector<Ref<Component>>& out) {
    out.clear();
    for (const auto& c : go.components())
        if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) out.push_back(c.get());
}

// Sends the event to every handler of type H on `go`; true when there was one.
template <typename H>
bool Execute(GameObject* go, PointerEventData& e, void (H::*fn)(PointerEventData&)) {
    if (!go || !go->alive()) return false;
    std::vector<Ref<Component>> handlers;
    HandlersOn<H>(*go, handlers);
    for (auto& ref : handlers)
        if (Component* c = ref.get())  // an earlier handler may have destroyed it
            (dynamic_cast<H*>(c)->*fn)(e);
    return !handlers.empty();
}

// The object at or above `go` that has a handler of type H.
template <typename H>
GameObject* GetEventHandler(GameObject* go) {
    for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent()) {
        GameObject& o = t->gameObject();
        for (const auto& c : o.components())
            if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) return &o;
    }
    return nullptr;
}

// Sends to the first object at or above `go` that handles it; returns that object.
template <typename H>
GameObject* ExecuteHierarchy(GameObject* go, PointerEventData& e, void (H::*fn)(PointerEventData&)) {
    GameObject* handler = GetEventHandler<H>(go);
    if (handler) Execute<H>(handler, e, fn);
    return handler;
}

}  // namespace

EventSystem& EventSystem::Of(World& world) {
    if (EventSystem* es = world.GetService<EventSystem>()) return *es;
    return world.AddService(std::make_unique<EventSystem>());
}

PointerEventData* EventSystem::Find(int id) {
    for (auto& p : pointers_)
        if (p.pointerId == id) return &p;
    return nullptr;
}

const PointerEventData* EventSystem::FindPointer(int pointerId) const {
    for (const auto& p : pointers_)
        if (p.pointerId == pointerId) return &p;
    return nullptr;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    const PointerEventData* p = FindPointer(pointerId);
    return p && p->pointerEnter;
}

void EventSystem::FrameBegin(World& world) {
    if (!sendEvents) return;
    Input* input = world.GetService<Input>();
    UiSystem* ui = world.GetService<UiSystem>();
    if (!input) return;
    ui_ = ui;
    HoverAndScroll(*input);
    ui_ = nullptr;
    if (input->touchCount() == 0 && pointers_.empty() && !input->GetKey(KeyCode::Mouse0) &&
        !input->GetKeyUp(KeyCode::Mouse0))
        return;
    if (ui) ui->RefreshTargets();
    ui_ = ui;

    seen_.clear();
    for (const Touch& t : input->touches()) {
        seen_.push_back(t.fingerId);
        switch (t.phase) {
            case TouchPhase::Began:
                if (Find(t.fingerId)) Release(t.fingerId, t.position, true);
                Press(world, t.fingerId, t.position);
                break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                if (!Find(t.fingerId)) Press(world, t.fingerId, t.position);  // went down before we were listening
                else Move(t.fingerId, t.position);
                break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                if (Find(t.fingerId)) {
                    Move(t.fingerId, t.position);
                    Release(t.fingerId, t.position, t.phase == TouchPhase::Canceled);
                }
                break;
        }
    }
    if (!input->mouseAsTouch) {
        constexpr int id = Input::kMousePointerId;
        Vector2 pos = input->mousePosition();
        if (input->GetKeyDown(KeyCode::Mouse0)) {
            seen_.push_back(id);
            if (Find(id)) Release(id, pos, true);
            Press(world, id, pos);
        } else if (input->GetKey(KeyCode::Mouse0)) {
            seen_.push_back(id);
            if (Find(id)) Move(id, pos);
            else Press(world, id, pos);
        } else if (input->GetKeyUp(KeyCode::Mouse0) && Find(id)) {
            seen_.push_back(id);
            Move(id, pos);
            Release(id, pos, false);
        }
    }
    // A pointer that vanished without a release (focus lost, the mouse stopped acting as a touch).
    for (size_t i = pointers_.size(); i-- > 0;) {
        if (i >= pointers_.size()) continue;
        int id = pointers_[i].pointerId;
        if (std::find(seen_.begin(), seen_.end(), id) == seen_.end()) Release(id, pointers_[i].position, true);
    }
    ui_ = nullptr;
}

void EventSystem::HoverAndScroll(Input& input) {
    const Vector2 wheel = input.mouseScrollDelta();
    const bool mouseActive = input.mouseDelta().sqrMagnitude() > 0 || wheel.sqrMagnitude() > 0;
    mouseSeen_ = mouseSeen_ || mouseActive;
    // Nothing to do until a mouse shows up, and nothing changes while it rests over nothing.
    if (!mouseSeen_ || (!mouseActive && !hovered_)) return;
    if (ui_) ui_->RefreshTargets();
    PointerEventData e;
    e.pointerId = input.mouseAsTouch ? Input::kMouseFingerId : Input::kMousePointerId;
    e.position = input.mousePosition();
    GameObject* hit = ui_ ? ui_->Raycast(e.position) : nullptr;
    e.pointerEnter = hit;
    GameObject* enter = GetEventHandler<IPointerEnterHandler>(hit);
    GameObject* before = hovered_.get();
    if (enter != before) {
        hovered_ = enter;
        if (before) Execute<IPointerExitHandler>(before, e, &IPointerExitHandler::OnPointerExit);
        if (enter) Execute<IPointerEnterHandler>(enter, e, &IPointerEnterHandler::OnPointerEnter);
    }
    if (wheel.sqrMagnitude() > 0) {
        e.scrollDelta = wheel;
        ExecuteHierarchy<IScrollHandler>(hit, e, &IScrollHandler::OnScroll);
    }
}

void EventSystem::Press(World& world, int id, Vector2 position) {
    PointerEventData e;
    e.pointerId = id;
    e.position = position;
    e.pressPosition = position;
    e.eligibleForClick = true;
    e.useDragThreshold = true;
    e.clickTime = world.time().unscaledTime;
    e.clickCount = 1;
    GameObject* hit = ui_ ? ui_->Raycast(position) : nullptr;
    e.pointerEnter = hit;
    e.pointerPressRaycast = hit;
    e.rawPointerPress = hit;

    GameObject* pressed = ExecuteHierarchy<IPointerDownHandler>(hit, e, &IPointerDownHandler::OnPointerDown);
    if (!pressed) pressed = GetEventHandler<IPointerClickHandler>(hit);
    e.pointerPress = pressed;
    GameObject* drag = GetEventHandler<IDragHandler>(hit);
    e.pointerDrag = drag;
    if (drag) Execute<IInitializePotentialDragHandler>(drag, e, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
    pointers_.push_back(e);
}

void EventSystem::Move(int id, Vector2 position) {
    PointerEventData* p = Find(id);
    if (!p) return;
    p->delta = position - p->position;
    p->position = position;
    p->pointerEnter = ui_ ? ui_->Raycast(position) : nullptr;
    if (p->delta.sqrMagnitude() == 0) return;
    GameObject* drag = p->pointerDrag.get();
    if (!drag) return;
    if (!p->dragging) {
        float moved = Vector2::Distance(p->pressPosition, position);
        if (p->useDragThreshold && moved < pixelDragThreshold) return;
        PointerEventData e = *p;
        Execute<IBeginDragHandler>(drag, e, &IBeginDragHandler::OnBeginDrag);
        p = Find(id);
        if (!p) return;
        p->dragging = true;
        if (p->pointerPress.get() != drag) {
            // Another object takes the drag (a list scrolling under a button): the press is cancelled.
            PointerEventData up = *p;
            Execute<IPointerUpHandler>(p->pointerPress.get(), up, &IPointerUpHandler::OnPointerUp);
            p = Find(id);
            if (!p) return;
            p->eligibleForClick = false;
            p->pointerPress = nullptr;
            p->rawPointerPress = nullptr;
        }
    }
    PointerEventData e = *p;
    e.dragging = true;
    Execute<IDragHandler>(drag, e, &IDragHandler::OnDrag);
}

void EventSystem::Release(int id, Vector2 position, bool canceled) {
    PointerEventData* p = Find(id);
    if (!p) return;
    PointerEventData e = *p;
    // The pointer is gone before its handlers run, so they see a consistent state.
    pointers_.erase(pointers_.begin() + (p - pointers_.data()));
    e.position = position;
    GameObject* over = ui_ ? ui_->Raycast(position) : nullptr;
    e.pointerEnter = over;
    GameObject* pressed = e.pointerPress.get();
    Execute<IPointerUpHandler>(pressed, e, &IPointerUpHandler::OnPointerUp);
    GameObject* clickHandler = GetEventHandler<IPointerClickHandler>(over);
    if (!canceled && pressed && pressed == clickHandler && e.eligibleForClick)
        Execute<IPointerClickHandler>(pressed, e, &IPointerClickHandler::OnPointerClick);
    if (e.dragging) Execute<IEndDragHandler>(e.pointerDrag.get(), e, &IEndDragHandler::OnEndDrag);
}

}  // namespace engine
