/*
 * Keeps the press and hover state of a control and turns it into a tint on its graphic. The
 * pointer handlers only set flags; UpdateVisualState reads them together with interactability and
 * selection and applies the colour. Enabling registers the control with the UI system, and
 * disabling undoes the registration, the flags and the tint.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiComponentLookup.h"
#include "engine/ui/UiSystem.h"

namespace engine {

bool Selectable::IsInteractable() const {
    if (!interactable) return false;
    for (Transform* t = &transform(); t; t = t->parent()) {
        if (auto* g = ui_detail::FindGroup(t->gameObject())) {
            if (!g->interactable) return false;
            // The group's own switch is tested first, then the walk ends, so a disabled group
            // further up has no effect. FindGroup skips groups whose component is not enabled.
            if (g->ignoreParentGroups) break;
        }
    }
    return true;
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
    if (!IsInteractable()) return;
    pressed_ = true;
    pressPointer_ = eventData.pointerId;
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
    // Another finger lifting does not release the control. Interactability is not asked here, so a
    // control switched off while held still lets go.
    if (pressed_ && pressPointer_ == eventData.pointerId) pressed_ = false;
}

void Selectable::OnPointerEnter(PointerEventData&) { hovered_ = true; }
void Selectable::OnPointerExit(PointerEventData&) { hovered_ = false; }

Graphic* Selectable::target() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return ui_detail::FindGraphic(gameObject());
}

void Selectable::UpdateVisualState() {
    Graphic* g = target();
    if (!g) return;
    if (transition != Transition::ColorTint) {
        // White is written once, when tinting stops; after that, a tint set by other code is left
        // alone.
        if (hadTint_) g->SetTintColor(Color::white());
        hadTint_ = false;
        return;
    }
    // The first match wins, so a pressed control shows pressedColor even while selected or
    // hovered.
    Color c = !IsInteractable() ? disabledColor
              : isPressed()     ? pressedColor
              : isSelected()    ? selectedColor
              : hovered_        ? highlightedColor
                                : normalColor;
    g->SetTintColor(c * colorMultiplier);
    hadTint_ = true;
}

bool Selectable::isSelected() const {
    const EventSystem* es = world().GetService<EventSystem>();
    return es && es->selected() == &gameObject();
}

void Selectable::OnEnable() { UiSystem::Of(world()).Register(*this); }

void Selectable::OnDisable() {
    pressed_ = false;
    hovered_ = false;
    if (auto* ui = world().GetService<UiSystem>()) ui->Unregister(*this);
    // A disabled control gets no further tint from here, so its last colour would otherwise stay
    // on the graphic.
    if (Graphic* g = target(); g && hadTint_) g->SetTintColor(Color::white());
    hadTint_ = false;
}

}  // namespace engine

FOAM_REFLECT(engine::Selectable, interactable, transition, targetGraphic, normalColor, highlightedColor, pressedColor, selectedColor, disabledColor,
             colorMultiplier)
