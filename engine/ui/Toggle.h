// engine/ui/Toggle.h — an on/off switch: a click flips isOn and raises onValueChanged(isOn).
//
// `graphic` (the check mark) is shown while on. Writing `isOn` directly, or SetIsOnWithoutNotify,
// changes the state without raising the event.
#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Toggle final : public Selectable, public IPointerClickHandler {
public:
    void SetIsOn(bool value);               // raises onValueChanged when the state changes
    void SetIsOnWithoutNotify(bool value) { isOn = value; }

    void OnPointerClick(PointerEventData& eventData) override;
    void UpdateVisualState() override;

    bool isOn = true;
    Ref<Graphic> graphic;
    UiEvent<bool> onValueChanged;
};

}  // namespace engine
