// game/ads/OrientationPanels.h — the panel pick shared by the widgets that hold one child panel per
// orientation (0 landscape, 1 portrait): every child is hidden and the one of the current orientation
// returned (not shown). An orientation that names no child gives no panel, with a warning.
#pragma once

#include "engine/core/Component.h"

engine::GameObject* PickOrientationPanel(engine::Component& owner);
