// engine/ui/UiComponentLookup.h — engine-internal: finding the UI components of an object quickly.
//
// The UI visits every element each frame; telling component types apart by their registered type (a
// pointer compare) instead of dynamic_cast keeps that cheap. Unregistered classes fall back to
// dynamic_cast.
#pragma once

#include "engine/core/GameObject.h"

namespace engine {

class CanvasGroup;
class ContentSizeFitter;
class VerticalLayoutGroup;
class Graphic;
class RectTransform;
class RectMask2D;

namespace ui_detail {
RectTransform* FindRect(const GameObject& go);
CanvasGroup* FindGroup(const GameObject& go);   // an enabled one
Graphic* FindGraphic(const GameObject& go);     // the first enabled one, else the first
// What the layout needs of an object, found in one pass over its components.
struct LayoutParts {
    RectTransform* rect = nullptr;
    ContentSizeFitter* fitter = nullptr;  // enabled ones only
    VerticalLayoutGroup* group = nullptr;
};
LayoutParts FindLayoutParts(const GameObject& go);
ContentSizeFitter* FindFitter(const GameObject& go);  // an enabled one
VerticalLayoutGroup* FindLayoutGroup(const GameObject& go);  // an enabled one
bool IsGraphic(Component& c);
bool IsGroup(Component& c);
bool IsRect(Component& c);
bool IsMask(Component& c);
bool IsTransform(const Component& c);
}  // namespace ui_detail

}  // namespace engine
