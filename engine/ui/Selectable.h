// engine/ui/Selectable.h — the common part of buttons, toggles and sliders: whether they can be used
// and how their target graphic is tinted: disabled, else pressed, else selected (the gamepad's
// selection, engine/ui/EventSystem.h), else highlighted (the mouse over it), else normal; each colour
// times colorMultiplier.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/EnumValues.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerHandlers.h"

namespace engine {

class Graphic;

class Selectable : public Behaviour, public IPointerDownHandler, public IPointerUpHandler,
                   public IPointerEnterHandler, public IPointerExitHandler {
public:
    enum class Transition : uint8_t { None = 0, ColorTint = 1 };

    // Interactable itself and not switched off by an enclosing canvas group.
    bool IsInteractable() const;
    bool isPressed() const { return pressed_; }
    bool isHighlighted() const { return hovered_; }
    bool isSelected() const;  // the event system's gamepad selection

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;

    // Engine-internal: applies the tint (and, in subclasses, moves fills and handles) before layout.
    virtual void UpdateVisualState();

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    Ref<Graphic> targetGraphic;       // empty: a Graphic on the same object
    Color normalColor = Color::white();
    Color highlightedColor{0.961f, 0.961f, 0.961f, 1};
    Color pressedColor{0.784f, 0.784f, 0.784f, 1};
    Color selectedColor{1, 0.85f, 0.3f, 1};  // warm, so the pad's selection reads at a glance
    Color disabledColor{0.784f, 0.784f, 0.784f, 0.5f};
    float colorMultiplier = 1;

protected:
    void OnEnable() override;
    void OnDisable() override;
    Graphic* target() const;

private:
    bool pressed_ = false;
    bool hovered_ = false;
    int pressPointer_ = 0;    // the pointer holding it down
    bool hadTint_ = false;
};
FOAM_ENUM_VALUES(Selectable::Transition, None, ColorTint)

}  // namespace engine
