// engine/ui/UiSystem.h — lays out every canvas, finds what is under a screen point and builds the
// frame's UiDrawList for the renderer.
//
// Order: canvases by sortingOrder, then each canvas's hierarchy depth-first in sibling order (later
// siblings on top). Inactive objects and disabled graphics draw nothing and catch no pointer; a
// graphic under a canvas group with blocksRaycasts false lets pointers through.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/draw/UiDrawList.h"

namespace engine {

class Canvas;
class Graphic;
class RectTransform;
class Selectable;
class UiDrawBuilder;

class UiSystem final : public WorldService {
public:
    // The world's UI service (also brings up the Input and EventSystem services), added on first use.
    static UiSystem& Of(World& world);
    explicit UiSystem(World& world) : world_(world) {}

    // The list built in this frame's PostLateUpdate; valid until the next one.
    const UiDrawList& drawList() const { return drawList_; }

    // Updates sliders' and buttons' visuals and lays out every canvas.
    void UpdateLayout();
    // UpdateLayout, then rebuilds the list of pointer targets (the event system does it each frame).
    void RefreshTargets();
    // The top-most pointer target under the point (screen pixels), from the last RefreshTargets;
    // nullptr over nothing.
    GameObject* Raycast(Vector2 screenPoint) const;
    // Every target under the point, top-most first.
    void RaycastAll(Vector2 screenPoint, std::vector<GameObject*>& out) const;

    // The object's rectangle in screen pixels (bounds of its corners), laid out now; nullopt for an
    // object without a RectTransform, or on a world-space canvas (it has no fixed place on screen).
    std::optional<Rect> ScreenRectOf(GameObject& object);
    std::optional<Vector2> ScreenPointOf(GameObject& object);  // the rectangle's centre

    // Resolves Image::spritePath into a texture; set by the renderer. Unset: images draw plain colours.
    std::function<std::shared_ptr<Texture>(World&, const std::string&)> spriteLoader;

    void PostLateUpdate(World& world, float dt) override;
    int order() const override { return 1000; }

    Color selectionFrameColor{1, 0.85f, 0.2f, 1};  // the frame drawn around the gamepad's selection
    float selectionFrameWidth = 5;                   // pixels  // after the camera rig and everything that moves UI

    // The enabled selectables (buttons, toggles, sliders) in the order they were enabled.
    const std::vector<Selectable*>& selectables() const { return selectables_; }

    // Engine-internal registration (OnEnable / OnDisable of the components).
    void Register(Canvas& canvas);
    void Unregister(Canvas& canvas);
    void Register(Selectable& selectable);
    void Unregister(Selectable& selectable);
    // Lays out the children of `parent` inside `parentRect` (its local rectangle), recursively.
    static void LayoutChildren(Transform& parent, const Rect& parentRect);

private:
    struct Target {
        Ref<Graphic> graphic;
        RectTransform* rect = nullptr;  // valid while graphic is
        bool clipped = false;           // only inside `clip` (screen pixels)
        Rect clip;
    };
    // What a node inherits from above while the tree is walked.
    struct WalkState {
        float alpha = 1;
        bool blocks = true;
        const Matrix4x4* toCanvas = nullptr;  // world-space canvas: world → canvas units; screen: nullptr
        bool clipped = false;
        Rect clip;
    };
    void SortedRootCanvases(std::vector<Canvas*>& out) const;
    void Walk(Transform& node, WalkState state, UiDrawBuilder* draw);
    static bool TargetHit(const Target& target, Vector2 screenPoint);
    void DrawSelectionFrame(UiDrawBuilder& builder);

    World& world_;
    UiDrawList drawList_;
    std::vector<Canvas*> canvases_;
    std::vector<Selectable*> selectables_;
    std::vector<Canvas*> scratchCanvases_;
    std::vector<Target> targets_;
    bool buildTargets_ = false;
};

}  // namespace engine
