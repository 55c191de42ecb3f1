/*
 * Turns touches, the mouse and gamepad buttons into calls on UI components. FrameBegin runs hover
 * and scroll, then pad navigation, then touches and the mouse button, and last cancels pointers
 * that vanished. Press adds an entry to pointers_, Move updates it and drives dragging, and
 * Release removes it and raises the closing events. Targets come from a UiSystem raycast, from
 * which the templates below search upward for an active handler. Handlers may change the UI or the
 * pointer list, so entries are copied or looked up again around calls.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Toggle.h"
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
    // The handlers are collected before the first call, so one that adds or removes components
    // cannot disturb the loop over them.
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
    // The search starts at `go` itself. A disabled handler does not count, so the event can pass
    // to an ancestor that has an enabled one.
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

// Created on first use and owned by the world from then on.
EventSystem& EventSystem::Of(World& world) {
    if (EventSystem* es = world.GetService<EventSystem>()) return *es;
    return world.AddService(std::make_unique<EventSystem>());
}

// The result points into the pointers_ vector, so it must not be kept across anything that may add
// or remove a pointer, which includes calling a handler.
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

// Entries exist only from Press to Release, so this is false for a mouse that merely hovers with
// no button held.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    const PointerEventData* p = FindPointer(pointerId);
    return p && p->pointerEnter;
}

void EventSystem::FrameBegin(World& world) {
    if (!sendEvents) return;
    Input* input = world.GetService<Input>();
    UiSystem* ui = world.GetService<UiSystem>();
    if (!input) return;
    // ui_ is lent to the passes below and cleared again before returning. Without a UiSystem it
    // stays null, and pointer raycasts then count as hitting nothing.
    ui_ = ui;
    HoverAndScroll(*input);
    navigationUsed_.fill(false);
    if (navigationEnabled) Navigate(*input);
    ui_ = nullptr;
    // With no touch, no tracked pointer and no mouse button involved, the second refresh is
    // skipped. Tracked pointers must still get through, since they may need a cancelled release.
    if (input->touchCount() == 0 && pointers_.empty() && !input->GetKey(KeyCode::Mouse0) &&
        !input->GetKeyUp(KeyCode::Mouse0))
        return;
    // Hover and navigation handlers may have moved or removed objects, so the targets are
    // refreshed again before pointers are tested against them.
    if (ui) ui->RefreshTargets();
    ui_ = ui;

    seen_.clear();
    for (const Touch& t : input->touches()) {
        seen_.push_back(t.fingerId);
        switch (t.phase) {
            case TouchPhase::Began:
                // A finger id that begins again while still tracked has its old press cancelled
                // first, which keeps one entry per id.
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
                    // The last stretch of movement is delivered before the release, so a drag gets
                    // its final position before it ends.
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
    // Hover follows the nearest object with an enter handler, not the raw hit. Moving between two
    // children of the same handler therefore raises neither exit nor enter.
    GameObject* enter = GetEventHandler<IPointerEnterHandler>(hit);
    GameObject* before = hovered_.get();
    if (enter != before) {
        hovered_ = enter;
        if (before) Execute<IPointerExitHandler>(before, e, &IPointerExitHandler::OnPointerExit);
        if (enter) Execute<IPointerEnterHandler>(enter, e, &IPointerEnterHandler::OnPointerEnter);
    }
    if (wheel.sqrMagnitude() > 0) {
        e.scrollDelta = wheel;
        // Scrolling starts from the raw hit, so the object that scrolls need not be the hovered
        // one.
        ExecuteHierarchy<IScrollHandler>(hit, e, &IScrollHandler::OnScroll);
    }
}

bool EventSystem::NavigationUsed(GamepadButton button) const {
    auto i = static_cast<size_t>(button);
    return i < navigationUsed_.size() && navigationUsed_[i];
}

// Tells whether navigation may select the object, and writes `centre` only when it returns true.
// Needs ui_ set and its targets refreshed. An object whose centre is covered by something outside
// its own subtree is rejected.
bool EventSystem::Reachable(GameObject& object, Vector2& centre) const {
    if (!object.activeInHierarchy()) return false;
    auto* s = object.GetComponent<Selectable>();
    if (!s || !s->isActiveAndEnabled() || !s->IsInteractable()) return false;
    // The layout is fresh (RefreshTargets): read the rectangle as it is, on screen-space canvases only.
    auto* rt = object.GetComponent<RectTransform>();
    if (!rt) return false;
    for (Transform* t = &object.transform(); t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>(); c && c->isWorldSpace()) return false;
    Vector2 point = rt->screenRect().center();
    // What a finger would hit there must be this object or a part of it.
    GameObject* hit = ui_->Raycast(point);
    for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
        if (&t->gameObject() == &object) {
            centre = point;
            return true;
        }
    return false;
}

// Moves the selection with the D-pad, activates it with South and drops it with East. The steps
// run in that order, so a direction and South in the same frame activate the newly selected
// object.
void EventSystem::Navigate(Input& input) {
    const GamepadButton pads[] = {GamepadButton::DpadUp, GamepadButton::DpadDown, GamepadButton::DpadLeft,
                                  GamepadButton::DpadRight, GamepadButton::South, GamepadButton::East};
    bool any = false;
    for (GamepadButton b : pads) any = any || input.GetGamepadButtonDown(b);
    if (!ui_ || (!any && !selected_)) return;
    ui_->RefreshTargets();

    Vector2 from;
    GameObject* current = selected_.get();
    // Checked even when no button went down, so a selection that got hidden, disabled or covered
    // is dropped at once. On success `from` holds its centre for the moves below.
    if (current && !Reachable(*current, from)) {
        selected_ = nullptr;
        current = nullptr;
    }
    if (!any) return;

    const struct { GamepadButton button; Vector2 dir; } moves[] = {
        {GamepadButton::DpadUp, {0, 1}}, {GamepadButton::DpadDown, {0, -1}},
        {GamepadButton::DpadLeft, {-1, 0}}, {GamepadButton::DpadRight, {1, 0}},
    };
    for (const auto& m : moves) {
        if (!input.GetGamepadButtonDown(m.button)) continue;
        navigationUsed_[static_cast<size_t>(m.button)] = true;
        // With nothing selected, the search starts at the screen's middle and takes the nearest
        // reachable element, whichever direction was pressed.
        Vector2 origin = current ? from : input.screenSize() * 0.5f;
        GameObject* best = nullptr;
        Vector2 bestCentre;
        float bestScore = 0;
        for (Selectable* s : ui_->selectables()) {
            GameObject& o = s->gameObject();
            Vector2 c;
            if (&o == current || !Reachable(o, c)) continue;
            Vector2 d = c - origin;
            float score = d.magnitude();
            if (current) {
                float along = d.x * m.dir.x + d.y * m.dir.y;
                float across = std::fabs(d.x * m.dir.y - d.y * m.dir.x);
                // Within 60 degrees of the direction; straight ahead is preferred over off to a side.
                if (along <= 0 || across > along * 1.7320508f) continue;
                // Pressing right, an element at offset (100, 0) scores 100 and one at (60, 30)
                // scores 60 + 2 * 30 = 120, so the farther one straight ahead wins.
                score = along + 2 * across;
            }
            if (!best || score < bestScore) {
                best = &o;
                bestCentre = c;
                bestScore = score;
            }
        }
        // Without a candidate the selection stays. After a move, `from` advances too, so a second
        // direction pressed in the same frame continues from the new element.
        if (best) {
            selected_ = best;
            current = best;
            from = bestCentre;
        }
    }

    if (current && input.GetGamepadButtonDown(GamepadButton::South)) {
        navigationUsed_[static_cast<size_t>(GamepadButton::South)] = true;
        Ref<GameObject> keep = current;
        if (auto* button = current->GetComponent<Button>()) button->Press();
        else if (auto* toggle = current->GetComponent<Toggle>()) toggle->SetIsOn(!toggle->isOn);
        current = keep.get();  // the press may have destroyed it
    }
    // East is marked as used only while something is selected; otherwise NavigationUsed leaves it
    // free for other code.
    if (current && input.GetGamepadButtonDown(GamepadButton::East)) {
        navigationUsed_[static_cast<size_t>(GamepadButton::East)] = true;
        selected_ = nullptr;
        onCancel.Invoke();
    }
}

// Starts tracking a pointer. The entry is stored last, so changes the down and potential-drag
// handlers make to `e`, such as clearing useDragThreshold, carry over into later moves.
void EventSystem::Press(World& world, int id, Vector2 position) {
    selected_ = nullptr;  // a finger or the mouse takes over from the pad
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
    // An object that handles clicks but not presses still becomes the press target, which Release
    // requires for a click.
    if (!pressed) pressed = GetEventHandler<IPointerClickHandler>(hit);
    e.pointerPress = pressed;
    GameObject* drag = GetEventHandler<IDragHandler>(hit);
    e.pointerDrag = drag;
    if (drag) Execute<IInitializePotentialDragHandler>(drag, e, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
    pointers_.push_back(e);
}

// Updates the pointer and raises drag events. Handlers get copies, so what they write into the
// event is not kept, and `p` is looked up again after each call because the entry may have moved
// or gone.
void EventSystem::Move(int id, Vector2 position) {
    PointerEventData* p = Find(id);
    if (!p) return;
    p->delta = position - p->position;
    p->position = position;
    p->pointerEnter = ui_ ? ui_->Raycast(position) : nullptr;
    // A pointer at rest still has pointerEnter refreshed above, since the UI can change beneath
    // it, but sends no drag events.
    if (p->delta.sqrMagnitude() == 0) return;
    GameObject* drag = p->pointerDrag.get();
    if (!drag) return;
    if (!p->dragging) {
        // Measured from the press position, not the last one: with a threshold of 10, two moves of
        // 6 pixels the same way reach 12 and start the drag. OnDrag follows in the same call, with
        // a delta of only the last 6.
        float moved = Vector2::Distance(p->pressPosition, position);
        if (p->useDragThreshold && moved < pixelDragThreshold) return;
        PointerEventData e = *p;
        Execute<IBeginDragHandler>(drag, e, &IBeginDragHandler::OnBeginDrag);
        p = Find(id);
        if (!p) return;
        p->dragging = true;
        // If the pressed object takes the drag itself, the press stands and a click can still
        // follow.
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

// Ends a pointer with up, then click, then end-drag. A cancelled release skips only the click, so
// handlers can still undo their pressed or dragging state.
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
    // The release must resolve to the same object as the press. Pressing a button's label and
    // releasing on its icon counts when the button is the nearest handler for both. The lookup
    // comes after the up event, so a click handler disabled there gets no click.
    if (!canceled && pressed && pressed == clickHandler && e.eligibleForClick)
        Execute<IPointerClickHandler>(pressed, e, &IPointerClickHandler::OnPointerClick);
    if (e.dragging) Execute<IEndDragHandler>(e.pointerDrag.get(), e, &IEndDragHandler::OnEndDrag);
}

}  // namespace engine
