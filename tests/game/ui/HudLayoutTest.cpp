// The game scene's start screen at the sizes the HUD is laid out for (landscape, portrait, a wide
// phone, a small phone held either way): no two of its counters, controls and offers overlap (nor the interstitial's
// countdown, which can come up over them), and the character stands in view below the play button;
// every button is the one a tap on its middle reaches; on the small phone every label is big enough
// to read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/draw/UiDrawList.h"
#include "engine/input/Input.h"
#include "engine/physics/CharacterController.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderService.h"
#include "engine/ui/UiSystem.h"
#include "tests/game/ui/UiTestWorld.h"
#include "tests/support/GameScene.h"

using namespace engine;

namespace {

// The screens the HUD is laid out for.
constexpr std::pair<int, int> kScreens[] = {{1280, 720}, {720, 1280}, {2400, 1080}, {640, 360}, {360, 640}};

void ShowOn(World& world, int w, int h) {
    Input::Of(world).SetScreenSize(w, h);
    RenderService::Of(world).SetScreenSize({float(w), float(h)});
    world.Step(1.0f / 60.0f);
    UiSystem::Of(world).RefreshTargets();
}

bool OnScreen(const Rect& r, int w, int h) { return r.x >= 0 && r.y >= 0 && r.xMax() <= w && r.yMax() <= h; }

// What a tap on the middle of `button` reaches, when that is not the button (or a part of it).
std::string TapMisses(UiSystem& ui, GameObject& button) {
    GameObject* hit = ui.Raycast(*ui.ScreenPointOf(button));
    for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
        if (&t->gameObject() == &button) return {};
    return hit ? hit->name() : "nothing";
}

// A finger down and up on the middle of `object`, then `seconds` of frames (panels open and close with
// a short animation).
void Tap(World& world, GameObject& object, float seconds) {
    Vector2 at = *UiSystem::Of(world).ScreenPointOf(object);
    Input::Of(world).TouchDown(1, at);
    world.Step(1.0f / 60.0f);
    Input::Of(world).TouchUp(1, at);
    for (int frame = 0; frame < int(seconds * 60); ++frame) world.Step(1.0f / 60.0f);
    UiSystem::Of(world).RefreshTargets();
}

class HudLayout : public ::testing::Test {
protected:
    void SetUp() override {
        Application::Of(world).SetPersistentDataPath(dir.path);
        std::string error;
        ASSERT_NE(test_support::LoadGameScene(world, error), nullptr) << error;
        world.Step(1.0f / 60.0f);
    }
    ui_test::TempDir dir;  // outlives the world, which saves on destruction
    World world;
};

}  // namespace

TEST_F(HudLayout, NothingOnTheStartScreenOverlapsAtAnySize) {

    std::vector<std::string> parts = {
        "/Canvas/Lives", "/Canvas/Lives/AddHP", "/Canvas/ShopButton", "/Canvas/TreasureChest", "/Canvas/Clock",
        "/Canvas/PauseButton", "/Canvas/Money", "/Canvas/SfxToggle", "/Canvas/MusicToggle", "/Canvas/Progress",
        "/Canvas/Progress/Checkpoints", "/Canvas/StartBoosters/Speed", "/Canvas/StartBoosters/Lives",
        "/Canvas/StartBoosters/Shield", "/Canvas/PlayButton", "/Canvas/SizeSlider", "/Canvas/SizeSlider/Handle",
        "/Canvas/SizeSlider/LabelPlate",
        "/Canvas/Boosters/Speed", "/Canvas/Boosters/Shield", "/Canvas/Joystick",
        "/Canvas/JumpButton", "/Canvas/InterCountdown"};
    GameObject* service = world.Find("/Canvas/ServiceButtons");
    ASSERT_NE(service, nullptr);
    for (Transform* child : service->transform().children())
        if (child->gameObject().activeSelf()) parts.push_back("/Canvas/ServiceButtons/" + child->gameObject().name());

    GameObject* canvas = world.Find("/Canvas");
    ASSERT_NE(canvas, nullptr);
    Transform* countdown = canvas->transform().Find("InterCountdown");  // hidden until an interstitial
    ASSERT_NE(countdown, nullptr);
    countdown->gameObject().SetActive(true);

    UiSystem& ui = UiSystem::Of(world);
    for (auto [w, h] : kScreens) {
        ShowOn(world, w, h);
        std::vector<Rect> rects;
        for (const std::string& path : parts) {
            GameObject* g = world.Find(path);
            ASSERT_NE(g, nullptr) << path << " is shown on the start screen";
            std::optional<Rect> r = ui.ScreenRectOf(*g);
            ASSERT_TRUE(r) << path;
            EXPECT_TRUE(OnScreen(*r, w, h)) << path << " leaves the " << w << "x" << h << " screen";
            rects.push_back(*r);
        }
        for (size_t a = 0; a < parts.size(); ++a)
            for (size_t b = a + 1; b < parts.size(); ++b) {
                if (parts[b].rfind(parts[a] + "/", 0) == 0) continue;  // a child over its own parent
                const Rect &ra = rects[a], &rb = rects[b];
                constexpr float kTouch = 0.5f;  // pixels: edges that meet are not an overlap
                bool overlap = ra.x + kTouch < rb.xMax() && rb.x + kTouch < ra.xMax() && ra.y + kTouch < rb.yMax() &&
                               rb.y + kTouch < ra.yMax();
                EXPECT_FALSE(overlap) << parts[a] << " and " << parts[b] << " overlap at " << w << "x" << h;
            }

        // Text drawn on the screen, at least this many pixels to the em on the smallest screen.
        if (w == 640 || h == 640) {
            constexpr float kMinTextPixels = 12;
            int labels = 0;
            for (const UiDrawItem& item : ui.drawList().items) {
                if (item.kind != UiDrawItem::Kind::Text || item.text.text.empty()) continue;
                const Rect& r = item.text.rect;
                if (r.xMax() <= 0 || r.yMax() <= 0 || r.x >= w || r.y >= h) continue;
                ++labels;
                EXPECT_GE(item.text.fontSize, kMinTextPixels)
                    << "\"" << item.text.text << "\" at (" << r.x << ", " << r.y << ") is too small to read at " << w
                    << "x" << h;
            }
            EXPECT_GT(labels, 20) << "the start screen's labels are drawn";
        }

        // Nothing drawn over a button takes its taps (an empty tip line, a label's box).
        for (const char* path : {"/Canvas/StartBoosters/Speed/Row/Get", "/Canvas/StartBoosters/Lives/Row/Get",
                                 "/Canvas/StartBoosters/Shield/Row/Get", "/Canvas/PlayButton", "/Canvas/MusicToggle",
                                 "/Canvas/SfxToggle", "/Canvas/ShopButton", "/Canvas/TreasureChest",
                                 "/Canvas/Lives/AddHP", "/Canvas/PauseButton"}) {
            GameObject* button = world.Find(path);
            ASSERT_NE(button, nullptr) << path;
            EXPECT_EQ(TapMisses(ui, *button), "") << path << " is covered at " << w << "x" << h;
        }

        // The character's bounds, projected with the main camera: on screen and under the play button.
        GameObject* player = world.Find("/Player");
        ASSERT_NE(player, nullptr);
        Bounds body = player->GetComponent<CharacterController>()->bounds();
        Camera* camera = Camera::main(world);
        ASSERT_NE(camera, nullptr);
        Rect play = *ui.ScreenRectOf(*world.Find("/Canvas/PlayButton"));
        for (int corner = 0; corner < 8; ++corner) {
            Vector3 p{corner & 1 ? body.max().x : body.min().x, corner & 2 ? body.max().y : body.min().y,
                      corner & 4 ? body.max().z : body.min().z};
            Vector3 at = camera->WorldToScreenPoint(p);
            EXPECT_TRUE(at.z > 0 && at.x >= 0 && at.x <= w && at.y >= 0 && at.y <= h)
                << "corner " << corner << " of the character is off the " << w << "x" << h << " screen";
            EXPECT_LT(at.y, play.y) << "corner " << corner << " of the character is under the play button at " << w
                                    << "x" << h;
        }
    }
}

// The shop, opened on each screen: the panel and its close button are on the screen and a tap closes
// it; every card spans the list's width inside the panel (the list scrolls only up and down).
TEST_F(HudLayout, TheShopPanelFitsEveryScreen) {
    UiSystem& ui = UiSystem::Of(world);
    GameObject* shopButton = world.Find("/Canvas/ShopButton");
    ASSERT_NE(shopButton, nullptr);
    for (auto [w, h] : kScreens) {
        ShowOn(world, w, h);
        ASSERT_EQ(TapMisses(ui, *shopButton), "") << w << "x" << h;
        Tap(world, *shopButton, 1);
        GameObject* panel = world.Find("/Canvas/Shop");
        ASSERT_NE(panel, nullptr) << "the shop button opens the shop at " << w << "x" << h;
        Rect area = *ui.ScreenRectOf(*panel);
        EXPECT_TRUE(OnScreen(area, w, h)) << "the shop leaves the " << w << "x" << h << " screen";
        Transform* content = panel->transform().Find("Viewport/Content");
        ASSERT_NE(content, nullptr);
        ASSERT_GT(content->childCount(), 0);
        for (Transform* card : content->children()) {
            Rect r = *ui.ScreenRectOf(card->gameObject());
            EXPECT_TRUE(r.x >= area.x && r.xMax() <= area.xMax())
                << card->gameObject().name() << " sticks out of the shop at " << w << "x" << h;
        }
        GameObject* close = world.Find("/Canvas/Shop/Close");
        ASSERT_NE(close, nullptr);
        EXPECT_TRUE(OnScreen(*ui.ScreenRectOf(*close), w, h)) << "the close button is off the " << w << "x" << h << " screen";
        ASSERT_EQ(TapMisses(ui, *close), "") << w << "x" << h;
        Tap(world, *close, 1);
        EXPECT_EQ(world.Find("/Canvas/Shop"), nullptr) << "the close button shuts the shop at " << w << "x" << h;
    }
}
