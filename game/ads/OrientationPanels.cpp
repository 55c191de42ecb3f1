/*
 * Hides all children before looking at the orientation, so even an index that fits no child leaves
 * no old panel showing.
 */
#include "game/ads/OrientationPanels.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/ads/AutoAdSettings.h"

engine::GameObject* PickOrientationPanel(engine::Component& owner) {
    engine::Transform& t = owner.transform();
    for (int i = 0; i < t.childCount(); ++i) t.GetChild(i).gameObject().SetActive(false);
    int index = AutoAdSettings::CurrentOrientation(owner.world());
    // With two children, 0 and 1 pass, while -1 and 2 give the warning and null, which callers
    // must expect.
    if (index < 0 || index >= t.childCount()) {
        engine::LogWarning("\"{}\" has no panel for orientation {} (children: {})", engine::World::PathOf(owner.gameObject()),
                           index, t.childCount());
        return nullptr;
    }
    return &t.GetChild(index).gameObject();
}
