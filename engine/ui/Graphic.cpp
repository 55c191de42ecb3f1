/*
 * Gives a graphic's object its RectTransform during Awake, adding one through RectTransform::Of
 * when it is missing.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/RectTransform.h"

namespace engine {

RectTransform& Graphic::rectTransform() { return RectTransform::Of(gameObject()); }

void Graphic::Awake() { RectTransform::Of(gameObject()); }

}  // namespace engine

FOAM_REFLECT(engine::Graphic, color, raycastTarget)
