/*
 * Finds UI components on an object by comparing registered type descriptors, which avoids a
 * dynamic_cast for most components. The descriptors are looked up once and shared by the Is and
 * Find functions. Where a component or a wanted type has no descriptor, the code falls back to
 * dynamic_cast, so unregistered types are still found.
 */
#include "engine/ui/UiComponentLookup.h"

#include <utility>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace engine::ui_detail {
namespace {

// An entry is null when its type was not registered at the time of the first lookup, and it stays
// null from then on; the functions below then take the dynamic_cast route.
struct Types {
    const TypeInfo* rect = TypeRegistry::instance().Find(typeid(RectTransform));
    const TypeInfo* group = TypeRegistry::instance().Find(typeid(CanvasGroup));
    const TypeInfo* fitter = TypeRegistry::instance().Find(typeid(ContentSizeFitter));
    const TypeInfo* layoutGroup = TypeRegistry::instance().Find(typeid(VerticalLayoutGroup));
    const TypeInfo* mask = TypeRegistry::instance().Find(typeid(RectMask2D));
    const TypeInfo* transform = TypeRegistry::instance().Find(typeid(Transform));
    // Registered types seen so far and whether each is a Graphic (a class may derive from Graphic
    // without declaring it with FOAM_REFLECT_BASE, so the answer comes from dynamic_cast once).
    std::vector<std::pair<const TypeInfo*, bool>> graphicTypes;
};
Types* g_types = nullptr;  // types are process-wide; made on first use, after registration ran
inline Types& T() {
    if (!g_types) g_types = new Types;
    return *g_types;
}

}  // namespace

// There is no dynamic_cast fallback: the searches below use this only to skip the transform early,
// so a missed match merely costs them further tests.
bool IsTransform(const Component& c) { return c.typeInfo() && c.typeInfo() == T().transform; }

bool IsRect(Component& c) {
    const TypeInfo* info = c.typeInfo();
    if (!info || !T().rect) return dynamic_cast<RectTransform*>(&c) != nullptr;
    // This is an exact comparison, so a subclass with a descriptor of its own does not match.
    return info == T().rect;
}

bool IsGroup(Component& c) {
    const TypeInfo* info = c.typeInfo();
    if (!info || !T().group) return dynamic_cast<CanvasGroup*>(&c) != nullptr;
    return info == T().group;
}

bool IsMask(Component& c) {
    const TypeInfo* info = c.typeInfo();
    if (!info || !T().mask) return dynamic_cast<RectMask2D*>(&c) != nullptr;
    return info == T().mask;
}

bool IsGraphic(Component& c) {
    const TypeInfo* info = c.typeInfo();
    if (!info) return dynamic_cast<Graphic*>(&c) != nullptr;
    auto& seen = T().graphicTypes;
    // A linear search over the types met so far; each new type costs one dynamic_cast and is then
    // remembered, whether the answer was yes or no. Components without a descriptor cannot be
    // remembered and are cast each time.
    for (auto& [type, is] : seen)
        if (type == info) return is;
    bool is = dynamic_cast<Graphic*>(&c) != nullptr;
    seen.emplace_back(info, is);
    return is;
}

namespace {
template <typename C>
C* FindEnabled(const GameObject& go, const TypeInfo* type) {
    for (const auto& c : go.components()) {
        const TypeInfo* info = c->typeInfo();
        // The static_cast is valid only because the descriptors are equal. With both descriptors
        // known but different, the component is ruled out without a cast.
        C* found = info && type ? (info == type ? static_cast<C*>(c.get()) : nullptr) : dynamic_cast<C*>(c.get());
        if (found && found->enabled()) return found;
    }
    return nullptr;
}
}  // namespace

ContentSizeFitter* FindFitter(const GameObject& go) { return FindEnabled<ContentSizeFitter>(go, T().fitter); }
VerticalLayoutGroup* FindLayoutGroup(const GameObject& go) { return FindEnabled<VerticalLayoutGroup>(go, T().layoutGroup); }

// Gathers all three parts in one walk over the components instead of three. The first match of
// each kind wins; the fitter and the group must be enabled, while the rectangle is taken either
// way.
LayoutParts FindLayoutParts(const GameObject& go) {
    LayoutParts parts;
    Types& types = T();
    for (const auto& c : go.components()) {
        Component* comp = c.get();
        if (IsTransform(*comp)) continue;
        const TypeInfo* info = comp->typeInfo();
        // One missing descriptor sends the component through all three casts, since a failed
        // comparison would prove nothing.
        if (!info || !types.rect || !types.fitter || !types.layoutGroup) {
            if (!parts.rect) parts.rect = dynamic_cast<RectTransform*>(comp);
            if (auto* f = dynamic_cast<ContentSizeFitter*>(comp); f && f->enabled() && !parts.fitter) parts.fitter = f;
            if (auto* g = dynamic_cast<VerticalLayoutGroup*>(comp); g && g->enabled() && !parts.group) parts.group = g;
        } else if (info == types.rect) {
            if (!parts.rect) parts.rect = static_cast<RectTransform*>(comp);
        } else if (info == types.fitter) {
            auto* f = static_cast<ContentSizeFitter*>(comp);
            if (f->enabled() && !parts.fitter) parts.fitter = f;
        } else if (info == types.layoutGroup) {
            auto* g = static_cast<VerticalLayoutGroup*>(comp);
            if (g->enabled() && !parts.group) parts.group = g;
        }
    }
    return parts;
}

RectTransform* FindRect(const GameObject& go) {
    for (const auto& c : go.components()) {
        if (IsTransform(*c)) continue;
        if (IsRect(*c)) return static_cast<RectTransform*>(c.get());
    }
    return nullptr;
}

CanvasGroup* FindGroup(const GameObject& go) {
    for (const auto& c : go.components()) {
        if (IsTransform(*c)) continue;
        if (IsGroup(*c)) {
            auto* g = static_cast<CanvasGroup*>(c.get());
            // A disabled group does not end the search, so an enabled one after it is still found.
            if (g->enabled()) return g;
        }
    }
    return nullptr;
}

Graphic* FindGraphic(const GameObject& go) {
    Graphic* first = nullptr;
    for (const auto& c : go.components()) {
        if (IsTransform(*c) || !IsGraphic(*c)) continue;
        auto* g = static_cast<Graphic*>(c.get());
        if (g->enabled()) return g;
        // An enabled graphic anywhere in the list beats a disabled one before it; the first
        // disabled one is returned only when no graphic is enabled, and null when there is none at
        // all.
        if (!first) first = g;
    }
    return first;
}

}  // namespace engine::ui_detail
