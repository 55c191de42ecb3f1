// game/ui/PanelSwitch.h — lets scene bindings show or hide an object (a button hides its panel).
#pragma once

#include "engine/core/Component.h"

class PanelSwitch final : public engine::Behaviour {
public:
    void Show() { gameObject().SetActive(true); }
    void Hide() { gameObject().SetActive(false); }
};
