// engine/ui/Button.h — a clickable element: press and release over it (without dragging elsewhere)
// raises onClick while it is interactable.
#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Button final : public Selectable, public IPointerClickHandler {
public:
    void OnPointerClick(PointerEventData& eventData) override;
    // Clicks it from code (ignored when not interactable or not active).
    void Press();

    UiEvent<> onClick;
};

}  // namespace engine
