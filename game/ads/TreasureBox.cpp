/*
 * Runs the two advert timers and keeps boxPanel on the panel for the current orientation. Awake
 * picks the panel and subscribes to refreshes, Start hides it and sets up the repeats that end in
 * AdUtils, and OnDestroy drops the subscription.
 */
#include "game/ads/TreasureBox.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "game/ads/AdUtils.h"
#include "game/ads/AutoAdSettings.h"
#include "game/ads/OrientationPanels.h"

engine::Ref<TreasureBox> TreasureBox::Instance;

void TreasureBox::Awake() {
    // The first box claims Instance and persists; while that reference holds, later boxes leave it
    // alone.
    if (!Instance) {
        Instance = this;
        world().DontDestroyOnLoad(gameObject());
    }
    AutoAdSettings::SubscribeRefresh(*this, &TreasureBox::SetOrientation);
    SetOrientation();
}

void TreasureBox::OnDestroy() { AutoAdSettings::UnsubscribeRefresh(this); }

void TreasureBox::Start() {
    if (boxPanel) boxPanel->SetActive(false);
    // A repeat time below a second would flood the host with adverts: one second at the least.
    if (boxEnabled)
        world().InvokeRepeating(*this, "RepeatBox", static_cast<float>(boxFirstTime),
                                static_cast<float>(boxRepeatTime < 1 ? 1 : boxRepeatTime));
    // The same floor as for the box: an adRepeatTime of 0 is passed on as 1.
    if (adEnabled)
        world().InvokeRepeating(*this, "RepeatAd", static_cast<float>(adFirstTime),
                                static_cast<float>(adRepeatTime < 1 ? 1 : adRepeatTime));
}

// Each refresh hides every child, so a panel that was open closes and stays hidden until
// ShowBoxHanler is called again.
void TreasureBox::SetOrientation() { boxPanel = PickOrientationPanel(*this); }

void TreasureBox::ShowBoxHanler() {
    if (boxPanel) boxPanel->SetActive(true);
}

void TreasureBox::RepeatBox() { AdUtils::ShowBox(); }

void TreasureBox::RepeatAd() { AdUtils::ShowBlackAd(); }

FOAM_REFLECT(TreasureBox, boxEnabled, boxFirstTime, boxRepeatTime, boxPanel, adEnabled, adFirstTime, adRepeatTime)
FOAM_METHODS(TreasureBox, ShowBoxHanler, RepeatBox, RepeatAd, SetOrientation)
