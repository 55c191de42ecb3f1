/*
 * Flips a stored state on click and fades the check graphic to match it whenever visuals are
 * updated.
 */
#include "engine/ui/Toggle.h"

#include "engine/core/Reflect.h"
#include "engine/ui/Graphic.h"

namespace engine {

void Toggle::SetIsOn(bool value) {
    if (isOn == value) return;
    // Stored before the event, so a listener that sets the same state again returns early.
    isOn = value;
    onValueChanged.Invoke(this, isOn);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn);
}

void Toggle::UpdateVisualState() {
    Selectable::UpdateVisualState();
    if (Graphic* g = graphic.get()) g->SetCrossFadeAlpha(isOn ? 1.0f : 0.0f);
}

}  // namespace engine

FOAM_REFLECT(engine::Toggle, isOn, graphic, onValueChanged)
FOAM_REFLECT_BASE(engine::Toggle, engine::Selectable)
