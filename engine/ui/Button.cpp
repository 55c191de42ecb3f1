/*
 * Pointer clicks and calls from code share Press, which raises onClick only while the button is
 * active and interactable.
 */
#include "engine/ui/Button.h"

#include "engine/core/Reflect.h"

namespace engine {

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke(this);
}

}  // namespace engine

FOAM_REFLECT(engine::Button, onClick)
FOAM_REFLECT_BASE(engine::Button, engine::Selectable)
FOAM_METHODS(engine::Button, Press)
