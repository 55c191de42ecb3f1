#include "game/ui/NoTksPopUp.h"

#include "engine/core/Reflect.h"

void NoTksPopUp::OnEnable() {
    if (notksBtn) notksBtn->SetActive(false);
    // A reveal still pending from an earlier showing would bring the button back too early.
    CancelInvoke("ActiveNotks");
    Invoke("ActiveNotks", kDeclineDelay);
}

void NoTksPopUp::ActiveNotks() {
    if (notksBtn) notksBtn->SetActive(true);
}

FOAM_REFLECT(NoTksPopUp, notksBtn)
FOAM_METHODS(NoTksPopUp, ActiveNotks)
