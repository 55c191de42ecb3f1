// A small UI scene made in code: a 1280×720 screen and a canvas whose units are screen pixels.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine::test {

// Logs every pointer event it receives as "down 3", "up 3", "click 3", "begin 3", "drag 3", "end 3".
class PointerRecorder final : public Behaviour, public IPointerDownHandler, public IPointerUpHandler,
                              public IPointerClickHandler, public IBeginDragHandler, public IDragHandler,
                              public IEndDragHandler {
public:
    void OnPointerDown(PointerEventData& e) override { Add("down", e); }
    void OnPointerUp(PointerEventData& e) override { Add("up", e); }
    void OnPointerClick(PointerEventData& e) override { Add("click", e); }
    void OnBeginDrag(PointerEventData& e) override { Add("begin", e); }
    void OnDrag(PointerEventData& e) override { Add("drag", e); }
    void OnEndDrag(PointerEventData& e) override { Add("end", e); }
    std::vector<std::string> log;
    PointerEventData last;

private:
    void Add(const char* what, PointerEventData& e) {
        log.push_back(std::string(what) + " " + std::to_string(e.pointerId));
        last = e;
    }
};

class UiScene : public ::testing::Test {
protected:
    UiScene() {
        input.SetScreenSize(1280, 720);
        world.Step(kDt);
        canvasObject = &world.CreateGameObject("Canvas");
        canvas = &canvasObject->AddComponent<Canvas>();
        canvas->referenceResolution = {1280, 720};
        canvas->LayoutTree();
    }

    // A rectangle centred at `centre` (screen pixels while the canvas scale is 1), under `parent`
    // (the canvas when null), with an Image when `image`.
    GameObject& Rectangle(const std::string& name, Vector2 centre, Vector2 size, GameObject* parent = nullptr,
                          bool image = true) {
        GameObject& go = world.CreateGameObject(name, &(parent ? parent : canvasObject)->transform());
        RectTransform& rt = RectTransform::Of(go);
        rt.anchorMin = rt.anchorMax = {0, 0};
        if (parent) rt.anchorMin = rt.anchorMax = {0.5f, 0.5f};
        rt.anchoredPosition = centre;
        rt.sizeDelta = size;
        if (image) go.AddComponent<Image>();
        rt.LayoutNow();
        return go;
    }

    void Frame() { world.Step(kDt); }
    void Tap(int id, Vector2 at) {
        input.TouchDown(id, at);
        Frame();
        input.TouchUp(id, at);
        Frame();
    }

    static constexpr float kDt = 1.0f / 60.0f;
    World world;
    Input& input = Input::Of(world);
    UiSystem& ui = UiSystem::Of(world);
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

}  // namespace engine::test
