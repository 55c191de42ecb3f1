// World-space canvases: laid out in their own units, placed by their Transform, drawn in the 3D pass.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderService.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

using namespace engine;

namespace {

constexpr int kWidth = 320, kHeight = 240;

class WorldCanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        Input::Of(world).SetScreenSize(kWidth, kHeight);
        render.SetUiDrawList(&ui.drawList());
        GameObject& cam = world.CreateGameObject("Main Camera");
        cam.SetTag("MainCamera");
        camera = &cam.AddComponent<Camera>();
        cam.transform().SetPosition({0, 2, -6});
        cam.transform().LookAt({0, 1.5f, 0});
        world.CreateGameObject("Sun").AddComponent<Light>().transform().SetEulerAngles({50, 30, 0});
    }

    // A 400×100 canvas at 0.01 world units per canvas unit: 4 × 1 units, centred on `position`.
    GameObject& Sign(Vector3 position) {
        GameObject& go = world.CreateGameObject("Sign");
        Canvas& c = go.AddComponent<Canvas>();
        c.renderMode = Canvas::RenderMode::WorldSpace;
        RectTransform::Of(go).sizeDelta = {400, 100};
        go.transform().SetPosition(position);
        go.transform().SetLocalScale({0.01f, 0.01f, 0.01f});
        return go;
    }

    GameObject& Panel(GameObject& parent, const char* name, Vector2 anchorMin, Vector2 anchorMax, Color color) {
        GameObject& go = world.CreateGameObject(name, &parent.transform());
        RectTransform& rt = RectTransform::Of(go);
        rt.anchorMin = anchorMin;
        rt.anchorMax = anchorMax;
        rt.sizeDelta = {0, 0};
        go.AddComponent<Image>().color = color;
        return go;
    }

    GameObject& Box(Vector3 position, Vector3 scale, Color color) {
        GameObject& go = world.CreateGameObject("Box");
        go.AddComponent<MeshFilter>(MeshBuilder::Box());
        go.AddComponent<MeshRenderer>().SetSharedMaterial(std::make_shared<Material>(color));
        go.transform().SetPosition(position);
        go.transform().SetLocalScale(scale);
        return go;
    }

    bool Draw(const char* picture) {
        std::string error;
        auto device = CreateOffscreenRenderDevice(kWidth, kHeight, error, 0);
        if (!device) {
            ADD_FAILURE() << error;
            return false;
        }
        render.SetDevice(std::move(device));
        world.Step(1.0f / 60.0f);
        if (!render.device()->ReadPixels(rgba, w, h)) return false;
        if (const char* dir = std::getenv("FOAM_TEST_SCREENSHOTS")) {
            std::string e;
            WritePng(std::string(dir) + "/" + picture + ".png", w, h, rgba, e);
        }
        return true;
    }

    // The pixel where a world point lands (screen pixels, origin bottom-left).
    Color At(Vector3 worldPoint) const {
        Vector3 s = camera->WorldToScreenPoint(worldPoint);
        int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
        const size_t i = (static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
        return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, 1};
    }

    World world;
    UiSystem& ui = UiSystem::Of(world);
    RenderService& render = RenderService::Of(world);
    Camera* camera = nullptr;
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
};

bool Near(Color a, Color b) { return std::fabs(a.r - b.r) < 0.08f && std::fabs(a.g - b.g) < 0.08f && std::fabs(a.b - b.b) < 0.08f; }

}  // namespace

TEST_F(WorldCanvasTest, LaysOutInCanvasUnitsAndLeavesItsTransformAlone) {
    GameObject& sign = Sign({1, 2, 3});
    sign.transform().SetEulerAngles({0, 30, 0});
    GameObject& left = Panel(sign, "Left", {0, 0}, {0.5f, 1}, Color::red());
    world.Step(1.0f / 60.0f);
    EXPECT_TRUE(sign.transform().position() == Vector3(1, 2, 3));
    EXPECT_TRUE(sign.transform().localScale() == Vector3(0.01f, 0.01f, 0.01f));
    EXPECT_NEAR(sign.transform().eulerAngles().y, 30, 1e-3f);
    EXPECT_EQ(RectTransform::Of(sign).rect(), (Rect{-200, -50, 400, 100}));
    ASSERT_EQ(ui.drawList().worldCanvases.size(), 1u);
    EXPECT_TRUE(ui.drawList().items.empty());  // nothing of it on the screen layer
    const UiWorldCanvas& layer = ui.drawList().worldCanvases[0];
    ASSERT_EQ(layer.items.size(), 1u);
    const Rect r = layer.items[0].quad.rect;  // canvas units, through the inverse of its placement
    EXPECT_NEAR(r.x, -200, 1e-3f);
    EXPECT_NEAR(r.y, -50, 1e-3f);
    EXPECT_NEAR(r.width, 200, 1e-3f);
    EXPECT_NEAR(r.height, 100, 1e-3f);
    // The left half's centre in the world: 1 unit to the canvas's left of its centre.
    Vector3 centre = layer.localToWorld.MultiplyPoint3x4({-100, 0, 0});
    EXPECT_TRUE(centre == sign.transform().position() - sign.transform().right());
    // World canvases take no pointers and have no screen rectangle to click at.
    EXPECT_FALSE(ui.ScreenRectOf(left).has_value());
    ui.RefreshTargets();
    Vector3 onScreen = camera->WorldToScreenPoint(left.transform().position());
    EXPECT_EQ(ui.Raycast({onScreen.x, onScreen.y}), nullptr);
}

TEST_F(WorldCanvasTest, DrawsFacingItsForwardDepthTestedWithChineseText) {
    Box({0, 0, 0}, {8, 0.2f, 8}, Color{0.4f, 0.8f, 0.4f, 1});  // floor
    Box({-2.8f, 0.5f, 1}, {1, 1, 1}, Color{0.9f, 0.6f, 0.2f, 1});
    // A box in front of the sign's right end hides it; the one behind shows only around it.
    Box({1.6f, 1.8f, -1}, {0.6f, 0.6f, 0.6f}, Color{0.9f, 0.9f, 0.1f, 1});
    Box({0, 1.8f, 2}, {6, 3, 0.5f}, Color{0.5f, 0.5f, 0.5f, 1});
    GameObject& sign = Sign({0, 1.8f, 0});
    Panel(sign, "Left", {0, 0}, {0.5f, 1}, Color{1, 0, 0, 1});
    Panel(sign, "Right", {0.5f, 0}, {1, 1}, Color{0, 0, 1, 1});
    GameObject& label = world.CreateGameObject("Label", &sign.transform());
    RectTransform& rt = RectTransform::Of(label);
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    rt.sizeDelta = {0, 0};
    Text& text = label.AddComponent<Text>();
    text.text = "捕获 3 / 10";
    text.fontSize = 60;
    text.color = Color::white();
    text.alignment = TextAnchor::MiddleCenter;
    ASSERT_TRUE(Draw("world_canvas"));

    // Left half red on the left of the picture: seen from the front, not mirrored.
    EXPECT_TRUE(Near(At({-1.8f, 1.4f, 0}), Color{1, 0, 0, 1})) << "left end";
    EXPECT_TRUE(Near(At({1.0f, 1.4f, 0}), Color{0, 0, 1, 1})) << "right half";
    // The box in front covers the sign; the sign covers the wall behind it.
    Color front = At({1.6f, 1.8f, -1.31f});
    EXPECT_GT(front.r, 0.5f);
    EXPECT_GT(front.g, 0.5f);
    // Some white text pixels lie on the sign, between its ends.
    int white = 0;
    for (float x = -1.5f; x <= 1.5f; x += 0.01f)
        for (float y = 1.5f; y <= 2.1f; y += 0.02f)
            if (Color c = At({x, y, 0}); c.r > 0.9f && c.g > 0.9f && c.b > 0.9f) ++white;
    EXPECT_GT(white, 40);

    // Turned a quarter, the sign is seen edge on: the wall shows where it was.
    sign.transform().SetEulerAngles({0, 90, 0});
    ASSERT_TRUE(Draw("world_canvas_edge_on"));
    Color wall = At({-1.8f, 1.4f, 0});
    EXPECT_FALSE(Near(wall, Color{1, 0, 0, 1}));
}
