// game/ui/BtnAnim.h — a button that dips to 0.8 and springs back to full size when clicked.
#pragma once

#include "engine/core/Component.h"

namespace engine {
class Button;
}

class BtnAnim final : public engine::Behaviour {
public:
    void AddIcon() {}

    static constexpr float kPressedScale = 0.8f;
    static constexpr float kStepTime = 0.1f;  // seconds down, and again back up

    engine::Ref<engine::Button> btn;  // empty: the Button on the same object

protected:
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Press();
};
