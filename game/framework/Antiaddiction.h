// game/framework/Antiaddiction.h — the minor-protection component of the publisher framework, as far
// as the game scene needs it: its loading panel and its on-screen log can be switched off.
#pragma once

#include "engine/core/Component.h"

namespace Kelvanor {

class Antiaddiction final : public engine::Behaviour {
public:
    void ShowLoadingPanel(bool show);
    void CanvasLogEnable(bool enable);

    engine::Ref<engine::GameObject> loadingPanel;  // hidden by ShowLoadingPanel(false)
    engine::Ref<engine::GameObject> logCanvas;     // the framework's on-screen log
    bool loadingPanelShown = true;
    bool canvasLogEnabled = true;
};

}  // namespace Kelvanor
