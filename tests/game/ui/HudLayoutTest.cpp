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

TEST(HudLayout, NothingOnTheStartScreenOverlapsAtAnySize) {
    ui_test::TempDir dir;  // outlives the world, which saves on destruction
    World world;
    Application::Of(world).SetPersistentDataPath(dir.path);
    std::string error;
    ASSERT_NE(test_support::LoadGameScene(world, error), nullptr) << error;
    world.Step(1.0f / 60.0f);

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
    for (auto [w, h] : {std::pair{1280, 720}, {720, 1280}, {2400, 1080}, {640, 360}, {360, 640}}) {
        Input::Of(world).SetScreenSize(w, h);
        RenderService::Of(world).SetScreenSize({float(w), float(h)});
        world.Step(1.0f / 60.0f);
        std::vector<Rect> rects;
        for (const std::string& path : parts) {
            GameObject* g = world.Find(path);
            ASSERT_NE(g, nullptr) << path << " is shown on the start screen";
            std::optional<Rect> r = ui.ScreenRectOf(*g);
            ASSERT_TRUE(r) << path;
            EXPECT_TRUE(r->x >= 0 && r->y >= 0 && r->xMax() <= w && r->yMax() <= h)
                << path << " leaves the " << w << "x" << h << " screen";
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
        ui.RefreshTargets();
        for (const char* path : {"/Canvas/StartBoosters/Speed/Row/Get", "/Canvas/StartBoosters/Lives/Row/Get",
                                 "/Canvas/StartBoosters/Shield/Row/Get", "/Canvas/PlayButton", "/Canvas/MusicToggle",
                                 "/Canvas/SfxToggle", "/Canvas/ShopButton", "/Canvas/TreasureChest",
                                 "/Canvas/Lives/AddHP", "/Canvas/PauseButton"}) {
            GameObject* button = world.Find(path);
            ASSERT_NE(button, nullptr) << path;
            GameObject* hit = ui.Raycast(*ui.ScreenPointOf(*button));
            bool reached = false;
            for (Transform* t = hit ? &hit->transform() : nullptr; t && !reached; t = t->parent())
                reached = &t->gameObject() == button;
            EXPECT_TRUE(reached) << path << " is covered by " << (hit ? hit->name() : "nothing") << " at " << w << "x"
                                 << h;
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
