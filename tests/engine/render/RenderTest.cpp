#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/World.h"
#include "engine/draw/Texture.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/Light.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/RenderService.h"
#include "engine/render/Window.h"

using namespace engine;

namespace {

constexpr int kWidth = 320, kHeight = 240;

struct Pixels {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    // x right, y up from the bottom-left (the UI's screen space).
    Color At(int x, int y) const {
        const size_t i = (static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
        return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, 1};
    }
};

GameObject& AddMesh(World& world, const char* name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat,
                    Vector3 pos, Vector3 scale = Vector3::one()) {
    GameObject& go = world.CreateGameObject(name);
    go.AddComponent<MeshFilter>(std::move(mesh));
    go.AddComponent<MeshRenderer>().SetSharedMaterial(std::move(mat));
    go.transform().SetPosition(pos);
    go.transform().SetLocalScale(scale);
    return go;
}

// Hands the device to the world's render service and adds a main camera clearing to `background`.
Camera& UseDevice(World& world, std::unique_ptr<RenderDevice> device, Color background) {
    RenderService::Of(world).SetDevice(std::move(device));
    GameObject& cam = world.CreateGameObject("Main Camera");
    cam.SetTag("MainCamera");
    auto& camera = cam.AddComponent<Camera>();
    camera.clearFlags = CameraClearFlags::SolidColor;
    camera.backgroundColor = background;
    return camera;
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        auto device = CreateOffscreenRenderDevice(kWidth, kHeight, error);
        ASSERT_NE(device, nullptr) << error;
        service = &RenderService::Of(world);
        service->SetDevice(std::move(device));

        GameObject& cam = world.CreateGameObject("Main Camera");
        cam.SetTag("MainCamera");
        camera = &cam.AddComponent<Camera>();
        cam.transform().SetPosition({0, 3, -8});
        cam.transform().LookAt({0, 0.8f, 0});
        GameObject& sun = world.CreateGameObject("Sun");
        sun.AddComponent<Light>();
        sun.transform().SetEulerAngles({40, 30, 0});
    }

    Pixels Read() {
        Pixels p;
        EXPECT_TRUE(service->device()->ReadPixels(p.rgba, p.w, p.h));
        return p;
    }

    World world;
    RenderService* service = nullptr;
    Camera* camera = nullptr;
};

}  // namespace

TEST_F(RenderTest, KnownSceneHasItsColoursWhereExpected) {
    auto ground = std::make_shared<Material>(Color{0.45f, 0.85f, 0.40f, 1});
    auto red = std::make_shared<Material>(Color{0.95f, 0.15f, 0.12f, 1});
    auto yellow = std::make_shared<Material>(Color{1.0f, 0.85f, 0.15f, 1});
    auto bubble = std::make_shared<Material>(Color{0.55f, 0.75f, 1.0f, 1});
    bubble->glossiness = 0.8f;
    AddMesh(world, "Ground", MeshBuilder::Plane(30, 30), ground, {0, 0, 0});
    AddMesh(world, "Crate", MeshBuilder::Box({2, 2, 2}), red, {0, 1, 0});
    AddMesh(world, "Ball", MeshBuilder::Sphere(), yellow, {-3, 1, 0}, {2, 2, 2});
    AddMesh(world, "Key", MeshBuilder::RoundedKey({1.2f, 0.5f, 1.2f}), yellow, {3, 0, -1});
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 3; ++j)
            AddMesh(world, "Bubble", MeshBuilder::Primitive("Dome"), bubble,
                    {2.0f + static_cast<float>(i) * 0.6f, 0, 1.5f + static_cast<float>(j) * 0.6f});
    GameObject& fx = world.CreateGameObject("Sparkles");
    auto& sparkle = fx.AddComponent<ParticleEffect>();
    sparkle.startColor = {1, 1, 0.6f, 1};
    sparkle.additive = true;
    fx.transform().SetPosition({-3, 2.2f, 0});

    UiDrawList& ui = service->overlayDrawList();
    UiQuad panel;
    panel.rect = {10, 10, 80, 40};
    panel.color = Color{0.1f, 0.35f, 1.0f, 1};
    panel.cornerRadius = 12;
    ui.Add(panel);
    UiQuad fill;  // a half-filled bar: its right half must stay unpainted
    fill.rect = {110, 10, 80, 20};
    fill.color = Color{1, 0.2f, 0.8f, 1};
    fill.fill = UiFillMethod::Horizontal;
    fill.fillAmount = 0.5f;
    ui.Add(fill);
    UiQuad radial;  // a quarter, clockwise from the bottom: the lower-left quadrant
    radial.rect = {110, 40, 40, 40};
    radial.color = Color{1, 1, 0, 1};
    radial.fill = UiFillMethod::Radial360;
    radial.fillAmount = 0.25f;
    ui.Add(radial);
    UiQuad sprite;
    sprite.rect = {160, 40, 20, 20};
    sprite.texture = Texture::Solid(Color{0, 1, 0.5f, 1});
    ui.Add(sprite);
    UiQuad label;
    label.rect = {200, 190, 110, 40};
    label.color = Color{0.05f, 0.05f, 0.1f, 1};
    ui.Add(label);
    UiText text;
    text.rect = label.rect;
    text.text = "你好<color=#FFD000>世界</color>";
    text.fontSize = 24;
    text.color = Color::white();
    text.alignment = TextAnchor::MiddleCenter;
    ui.Add(text);

    for (int i = 0; i < 3; ++i) world.Step(1.0f / 30.0f);
    Pixels px = Read();
    ASSERT_EQ(px.w, kWidth);
    ASSERT_EQ(px.h, kHeight);

    if (const char* path = std::getenv("FOAM_RENDER_TEST_PNG")) {
        std::string error;
        EXPECT_TRUE(service->SaveScreenshot(path, error)) << error;
    }
    const std::string png = (std::filesystem::path(testing::TempDir()) / "render_test.png").string();
    std::string error;
    ASSERT_TRUE(service->SaveScreenshot(png, error)) << error;
    // The PNG holds exactly the frame, top row first.
    auto decoded = Texture::LoadFile(png, error);
    ASSERT_NE(decoded, nullptr) << error;
    ASSERT_EQ(decoded->width(), kWidth);
    EXPECT_TRUE(decoded->pixels() == px.rgba);
    EXPECT_TRUE(decoded->GetPixel(50, kHeight - 1 - 30) == Color(px.At(50, 30).r, px.At(50, 30).g, px.At(50, 30).b, 1));

    // Sky at the top, bluish and bright.
    Color sky = px.At(kWidth / 2, kHeight - 3);
    EXPECT_GT(sky.b, 0.7f);
    EXPECT_GT(sky.b, sky.r);
    // The crate's front face where the camera sees it.
    Vector3 s = camera->WorldToScreenPoint({0, 1, -1});
    Color crate = px.At(static_cast<int>(s.x), static_cast<int>(s.y));
    EXPECT_GT(crate.r, 0.5f);
    EXPECT_LT(crate.g, 0.35f);
    EXPECT_LT(crate.b, 0.35f);
    // Lit ground in front of the crate (left of it, clear of the UI).
    s = camera->WorldToScreenPoint({-4, 0, -3});
    Color grass = px.At(static_cast<int>(s.x), static_cast<int>(s.y));
    EXPECT_GT(grass.g, grass.r);
    EXPECT_GT(grass.g, grass.b);
    EXPECT_GT(grass.g, 0.45f);
    // The shadow of the crate falls away from the sun and darkens the grass there.
    Vector3 away = Quaternion::Euler(40, 30, 0) * Vector3::forward();
    away.y = 0;
    away = away.normalized();
    s = camera->WorldToScreenPoint(Vector3{0, 0, 0} + away * 1.6f);
    Color shaded = px.At(static_cast<int>(s.x), static_cast<int>(s.y));
    EXPECT_LT(shaded.g, grass.g * 0.85f);
    // UI: the rounded panel is its own colour inside and cut at the corner.
    Color inside = px.At(50, 30);
    EXPECT_NEAR(inside.r, 0.1f, 0.02f);
    EXPECT_NEAR(inside.b, 1.0f, 0.02f);
    Color corner = px.At(10, 10);
    EXPECT_GT(std::fabs(corner.b - 1.0f) + std::fabs(corner.r - 0.1f), 0.1f);
    // Horizontal fill of one half.
    EXPECT_NEAR(px.At(120, 20).g, 0.2f, 0.02f);
    EXPECT_GT(std::fabs(px.At(180, 20).g - 0.2f) + std::fabs(px.At(180, 20).r - 1.0f), 0.1f);
    // Radial fill: the lower-left quadrant only.
    EXPECT_NEAR(px.At(120, 50).b, 0.0f, 0.02f);
    EXPECT_NEAR(px.At(120, 50).r, 1.0f, 0.02f);
    EXPECT_GT(px.At(140, 50).b, 0.2f);
    EXPECT_GT(px.At(120, 70).b, 0.2f);
    // A textured quad shows its texture.
    EXPECT_NEAR(px.At(170, 50).g, 1.0f, 0.02f);
    EXPECT_NEAR(px.At(170, 50).b, 0.5f, 0.02f);
    // Chinese text: white and golden glyph pixels on the dark label.
    if (Font::Default()) {
        int white = 0, gold = 0;
        for (int y = 190; y < 230; ++y)
            for (int x = 200; x < 310; ++x) {
                Color c = px.At(x, y);
                if (c.r > 0.8f && c.g > 0.8f && c.b > 0.8f) ++white;
                if (c.r > 0.8f && c.g > 0.6f && c.b < 0.3f) ++gold;
            }
        EXPECT_GT(white, 40);
        EXPECT_GT(gold, 40);
    }
    EXPECT_GT(service->lastDrawCalls(), 0);
}

TEST_F(RenderTest, RenderersSharingMeshAndMaterialAreInstanced) {
    auto bubble = std::make_shared<Material>(Color{0.6f, 0.8f, 1, 1});
    auto mesh = MeshBuilder::Dome(0.25f, 0.2f);
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j)
            AddMesh(world, "Bubble", mesh, bubble, {static_cast<float>(i) * 0.5f - 5, 0, static_cast<float>(j) * 0.5f});
    world.Step(1.0f / 30.0f);
    RenderStats stats = service->lastFrameStats();
    EXPECT_EQ(stats.batches, 1);
    EXPECT_GT(stats.instances, 200);  // most are in view; the rest are culled
    EXPECT_EQ(stats.drawCalls, 3);    // shadow pass, main pass, sky

    // One bubble with its own material instance gets a batch of its own.
    auto* r = world.FindObjectsOfType<MeshRenderer>().front();
    r->material()->color = Color::red();
    world.Step(1.0f / 30.0f);
    EXPECT_EQ(service->lastFrameStats().batches, 2);
}

TEST(RenderServiceHeadless, WithoutADeviceNothingIsDrawnAndScreenshotsFailCleanly) {
    World world;
    RenderService& service = RenderService::Of(world);
    service.SetDevice(CreateNullRenderDevice(640, 360));
    // A camera looking at a box: with a real device this is a frame of draws, with the null one none.
    GameObject& cam = world.CreateGameObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>();
    cam.transform().SetPosition({0, 0, -5});
    AddMesh(world, "Box", MeshBuilder::Box({1, 1, 1}), std::make_shared<Material>(Color::red()), Vector3::zero());
    world.Step(1.0f / 60.0f);
    EXPECT_EQ(service.lastDrawCalls(), 0);
    EXPECT_EQ(service.lastFrameStats().instances, 0);
    EXPECT_TRUE(service.screenSize() == Vector2(640, 360));
    std::string error;
    EXPECT_FALSE(service.SaveScreenshot("unused.png", error));
    EXPECT_FALSE(error.empty());
}

TEST(RenderServiceHeadless, OffscreenSizeIsValidated) {
    std::string error;
    EXPECT_EQ(CreateOffscreenRenderDevice(0, 100, error), nullptr);
    EXPECT_NE(error.find("0x100"), std::string::npos);
}

// The tests run with SDL_VIDEODRIVER=offscreen: a real SDL window and context without a display.
TEST(RenderWindow, WindowDeviceDrawsAndReadsBack) {
    std::string error;
    auto window = Window::Create("Foamrun test", 96, 64, error);
    if (!window) GTEST_SKIP() << "no SDL video driver here: " << error;
    EXPECT_TRUE(window->isOpen());
    EXPECT_EQ(window->width(), 96);
    auto device = CreateWindowRenderDevice(*window, error);
    ASSERT_NE(device, nullptr) << error;
    World world;
    RenderService& service = RenderService::Of(world);
    UseDevice(world, std::move(device), Color{1, 0.5f, 0, 1});
    world.Step(1.0f / 60.0f);
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(service.device()->ReadPixels(px, w, h));
    EXPECT_EQ(w, 96);
    EXPECT_EQ(h, 64);
    EXPECT_EQ(px[0], 255);
    EXPECT_NEAR(px[1], 128, 2);
    EXPECT_EQ(px[2], 0);
    window->Close();
    EXPECT_FALSE(window->isOpen());
}

TEST_F(RenderTest, UiModuleListIsDrawnUnderTheOverlay) {
    UiDrawList moduleList;
    UiQuad a;
    a.rect = {0, 0, 100, 100};
    a.color = Color::red();
    moduleList.Add(a);
    service->SetUiDrawList(&moduleList);
    UiQuad b;
    b.rect = {50, 0, 100, 100};
    b.color = Color::blue();
    service->overlayDrawList().Add(b);
    world.Step(1.0f / 30.0f);
    Pixels px = Read();
    EXPECT_TRUE(px.At(20, 20) == Color::red());
    EXPECT_TRUE(px.At(70, 20) == Color::blue());
    // The list is read at every frame, not copied once.
    moduleList.items[0].quad.color = Color::green();
    world.Step(1.0f / 30.0f);
    EXPECT_NEAR(Read().At(20, 20).g, 1.0f, 1e-3f);
    service->SetUiDrawList(nullptr);
}

TEST_F(RenderTest, MeshRebuiltInPlaceIsRedrawnWithItsNewShape) {
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = Color::black();
    camera->transform().SetPosition({0, 0, -5});
    camera->transform().SetRotation(Quaternion::identity());
    auto mesh = std::make_shared<Mesh>("View Mesh");
    auto unlit = std::make_shared<Material>(Color::white());
    unlit->unlit = true;
    AddMesh(world, "Cone", mesh, unlit, Vector3::zero());
    auto build = [&](float x) {  // a small square centred at (x, 0)
        mesh->Clear();
        mesh->SetVertices({{x - 0.5f, -0.5f, 0}, {x - 0.5f, 0.5f, 0}, {x + 0.5f, 0.5f, 0}, {x + 0.5f, -0.5f, 0}});
        mesh->SetTriangles({0, 1, 2, 0, 2, 3});
        mesh->RecalculateNormals();
    };
    build(-2);
    world.Step(1.0f / 30.0f);
    Vector3 left = camera->WorldToScreenPoint({-2, 0, 0}), right = camera->WorldToScreenPoint({2, 0, 0});
    Pixels a = Read();
    EXPECT_GT(a.At(static_cast<int>(left.x), static_cast<int>(left.y)).r, 0.9f);
    EXPECT_LT(a.At(static_cast<int>(right.x), static_cast<int>(right.y)).r, 0.1f);
    build(2);
    world.Step(1.0f / 30.0f);
    Pixels b = Read();
    EXPECT_LT(b.At(static_cast<int>(left.x), static_cast<int>(left.y)).r, 0.1f);
    EXPECT_GT(b.At(static_cast<int>(right.x), static_cast<int>(right.y)).r, 0.9f);
}

// A software rasteriser gets big batches in pieces, each piece reading its own slice of the
// instance stream: every sphere of the grid must be drawn where it stands, none twice in one place.
TEST_F(RenderTest, BatchDrawnInPiecesStillDrawsEveryInstanceInPlace) {
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = Color::black();
    camera->transform().SetPosition({0, 0, -12});
    camera->transform().SetRotation(Quaternion::identity());
    auto unlit = std::make_shared<Material>(Color::white());
    unlit->unlit = true;
    auto sphere = MeshBuilder::Sphere(0.3f, 24, 16);
    std::vector<Vector3> centres;
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 8; ++col) centres.push_back({static_cast<float>(col) - 3.5f, static_cast<float>(row) - 2.5f, 0});
    for (Vector3 c : centres) AddMesh(world, "Ball", sphere, unlit, c);
    world.Step(1.0f / 30.0f);

    const RenderStats stats = service->lastFrameStats();
    EXPECT_EQ(stats.instances, static_cast<int>(centres.size()));
    if (service->device()->softwareRasteriser()) EXPECT_GT(stats.splitDraws, 0);  // 36,864 triangles in one batch
    else EXPECT_EQ(stats.splitDraws, 0);
    Pixels px = Read();
    for (Vector3 c : centres) {
        const Vector3 s = camera->WorldToScreenPoint(c);
        EXPECT_GT(px.At(static_cast<int>(s.x), static_cast<int>(s.y)).r, 0.9f) << "no sphere at " << c.x << ", " << c.y;
        const Vector3 gap = camera->WorldToScreenPoint(c + Vector3{0.5f, 0.5f, 0});
        EXPECT_LT(px.At(static_cast<int>(gap.x), static_cast<int>(gap.y)).r, 0.1f) << "stray drawing near " << c.x;
    }
}

// With multisampling the frame is drawn into the multisampled target, depth-tested there, and
// resolved for reading: the near box hides the far one, and a slanted edge gets blended pixels.
TEST(RenderMultisampled, DepthTestedInTheSampledTargetAndResolvedForReading) {
    std::string error;
    auto device = CreateOffscreenRenderDevice(kWidth, kHeight, error, 4);
    ASSERT_NE(device, nullptr) << error;
    World world;
    RenderService& service = RenderService::Of(world);
    Camera& camera = UseDevice(world, std::move(device), Color::black());
    camera.transform().SetPosition({0, 0, -6});
    auto red = std::make_shared<Material>(Color::red());
    red->unlit = true;
    auto green = std::make_shared<Material>(Color::green());
    green->unlit = true;
    // The far box is drawn last (same mesh, its own material after the near one's): only depth hides it.
    AddMesh(world, "Near", MeshBuilder::Box(), red, {0, 0, 0}).transform().SetEulerAngles({0, 0, 30});
    AddMesh(world, "Far", MeshBuilder::Box({3, 3, 1}), green, {0, 0, 3});
    world.Step(1.0f / 30.0f);

    Pixels px;
    ASSERT_TRUE(service.device()->ReadPixels(px.rgba, px.w, px.h));
    const Vector3 centre = camera.WorldToScreenPoint({0, 0, -0.5f});
    const Color c = px.At(static_cast<int>(centre.x), static_cast<int>(centre.y));
    EXPECT_GT(c.r, 0.9f);
    EXPECT_LT(c.g, 0.1f);
    int blended = 0;  // pixels along the near box's slanted edges, part red and part green
    for (int x = 0; x < kWidth; ++x)
        for (int y = 0; y < kHeight; ++y) {
            const Color p = px.At(x, y);
            blended += p.r > 0.15f && p.r < 0.85f && p.g > 0.15f && p.g < 0.85f;
        }
    EXPECT_GT(blended, 20);
}
