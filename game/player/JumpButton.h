// game/player/JumpButton.h — the on-screen jump button; one per scene.
#pragma once

#include <optional>

#include "engine/core/Component.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/UiEvent.h"

class JumpButton final : public engine::Behaviour, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
public:
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
    void OnPress(bool isPressed) { pressing = isPressed; }
    bool IsTouchInButtonArea(engine::Vector2 touchPosition) const;

    static engine::Ref<JumpButton> ins;
    float input = 0;  // kept within 0..1
    bool pressing = false;
    std::optional<engine::PointerEventData> e;  // the press being held
    // Raised when a press starts (bound in the scene to the controller's Jump, the second jump).
    engine::UiEvent<> onPointerDown;

protected:
    void Awake() override;
    void Update() override;
};
