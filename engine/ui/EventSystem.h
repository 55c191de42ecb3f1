// engine/ui/EventSystem.h — routes each pointer (finger or mouse) to the UI, at the start of the frame.
//
// Per pointer id, independently of the others:
//   press    → OnPointerDown to the top-most target under it (or its nearest parent with the
//              handler); that object is the pointer's "press" and later gets OnPointerUp wherever
//              the pointer is released. The drag handler under the press gets OnInitializePotentialDrag.
//   move     → once the pointer has moved pixelDragThreshold pixels from the press (at once when the
//              handler cleared useDragThreshold): OnBeginDrag, then OnDrag on each move. If the drag
//              object is not the press object, the press is cancelled (OnPointerUp, no click).
//   release  → OnPointerUp to the press object; OnPointerClick to it when the release is over the same
//              click handler; OnEndDrag when dragging. A cancelled touch releases without a click.
//   hover    → the mouse's nearest enter/exit handler above the target under it gets OnPointerEnter
//              when it changes (OnPointerExit to the previous one), whether a button is down or not.
//   wheel    → OnScroll to the nearest scroll handler above the target under the mouse.
// Pointer ids are touch finger ids; the mouse is Input::kMousePointerId unless it acts as a touch.
//
// Gamepad navigation (navigationEnabled): the d-pad moves a selection among the selectables a pointer
// could reach now (active, interactable, on a screen-space canvas and not covered at their centre by
// another target, so a panel on top keeps the selection to itself). The first d-pad press selects the
// one nearest the screen's centre; later presses go to the nearest one in that direction (within 60
// degrees of it), or stay. South submits the selection (a button is pressed, a toggle flips), East
// cancels it (the selection is cleared and onCancel raised). Pad buttons used this way are reported
// by NavigationUsed for the frame, so that game controls bound to them can stand aside. The selection
// is dropped when its object can no longer be reached or a pointer goes down.
#pragma once

#include <array>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Gamepad.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

class Input;
class UiSystem;

class EventSystem final : public WorldService {
public:
    static EventSystem& Of(World& world);

    // True when the pointer is down and pressed over a UI target.
    bool IsPointerOverGameObject(int pointerId) const;
    // The state of a pointer that is down; nullptr otherwise. Valid until the next frame begins.
    const PointerEventData* FindPointer(int pointerId) const;

    GameObject* selected() const { return selected_.get(); }  // the gamepad selection; nullptr: none
    void SetSelectedGameObject(GameObject* object) { selected_ = object; }
    // The pad button went down this frame and moved, submitted or cancelled the selection.
    bool NavigationUsed(GamepadButton button) const;
    Event<> onCancel;  // East while something was selected (after the selection is cleared)

    void FrameBegin(World& world) override;
    int order() const override { return -900; }  // right after the Input service

    float pixelDragThreshold = 10;  // pixels
    bool sendEvents = true;
    bool navigationEnabled = true;

private:
    PointerEventData* Find(int id);
    void Press(World& world, int id, Vector2 position);
    void Move(int id, Vector2 position);
    void Release(int id, Vector2 position, bool canceled);
    void HoverAndScroll(Input& input);
    void Navigate(Input& input);
    bool Reachable(GameObject& object, Vector2& centre) const;  // needs fresh targets

    std::vector<PointerEventData> pointers_;  // the pointers that are down
    std::vector<int> seen_;                   // ids reported this frame
    Ref<GameObject> hovered_;                 // the enter/exit handler the mouse is over
    bool mouseSeen_ = false;                  // the mouse moved or scrolled at least once
    UiSystem* ui_ = nullptr;                  // during FrameBegin
    Ref<GameObject> selected_;
    std::array<bool, kGamepadButtonCount> navigationUsed_{};
};

}  // namespace engine
