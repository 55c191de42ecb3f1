/*
 * Each switch records the requested state in its flag first and then applies it to its object if
 * one is assigned, so the flag follows the request even without an object.
 */
#include "game/framework/Antiaddiction.h"

#include "engine/core/Reflect.h"

namespace Kelvanor {

void Antiaddiction::ShowLoadingPanel(bool show) {
    loadingPanelShown = show;
    if (loadingPanel) loadingPanel->SetActive(show);
}

void Antiaddiction::CanvasLogEnable(bool enable) {
    canvasLogEnabled = enable;
    if (logCanvas) logCanvas->SetActive(enable);
}

}  // namespace Kelvanor

FOAM_REFLECT(Kelvanor::Antiaddiction, loadingPanel, logCanvas, loadingPanelShown, canvasLogEnabled)
FOAM_METHODS(Kelvanor::Antiaddiction, ShowLoadingPanel, CanvasLogEnable)
