// engine/ui/ContentSizeFitter.h — sizes its object to what a layout group on it needs.
//
// With PreferredSize on an axis, the object's size along it becomes the preferred size of the
// VerticalLayoutGroup on the same object (its children, spacing and padding), before the object is
// laid out; a scroll view's content grows with the cards in it. The object's anchors should not
// stretch along a fitted axis.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/EnumValues.h"

namespace engine {

class ContentSizeFitter final : public Behaviour {
public:
    enum class FitMode : uint8_t { Unconstrained = 0, PreferredSize = 2 };

    // Sets the object's sizeDelta along the fitted axes. Called by the UI system during layout.
    void Fit();

    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;
};
FOAM_ENUM_VALUES(ContentSizeFitter::FitMode, Unconstrained, PreferredSize)

}  // namespace engine
