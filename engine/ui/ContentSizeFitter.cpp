/*
 * Copies the preferred size of an enabled VerticalLayoutGroup into sizeDelta of the RectTransform
 * on the same object. An Unconstrained axis keeps its value, and without either component nothing
 * changes.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace engine {

void ContentSizeFitter::Fit() {
    auto* group = gameObject().GetComponent<VerticalLayoutGroup>();
    auto* rt = gameObject().GetComponent<RectTransform>();
    if (!group || !group->enabled() || !rt) return;
    if (horizontalFit == FitMode::PreferredSize) rt->sizeDelta.x = group->preferredWidth();
    if (verticalFit == FitMode::PreferredSize) rt->sizeDelta.y = group->preferredHeight();
}

}  // namespace engine

FOAM_REFLECT(engine::ContentSizeFitter, horizontalFit, verticalFit)
