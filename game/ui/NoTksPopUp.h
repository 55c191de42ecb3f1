// game/ui/NoTksPopUp.h — a pop-up whose decline button appears only 3 s after the pop-up is shown.
#pragma once

#include "engine/core/Component.h"

class NoTksPopUp final : public engine::Behaviour {
public:
    void ActiveNotks();  // shows the decline button

    static constexpr float kDeclineDelay = 3.0f;  // seconds

    engine::Ref<engine::GameObject> notksBtn;  // the decline button

protected:
    void OnEnable() override;
};
