// The scroll view, layout, mask, sliced image and tint fields as a scene file writes them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/io/SceneFile.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/VerticalLayoutGroup.h"

using namespace engine;

// Writes a scene as JSON, loads it through the installed loader and compares the components with
// what the text says. Enum fields are stored as numbers, so the checks also pin which enumerator
// each number means; reordering one of those enums would change how scene files load.
TEST(UiSceneFile, ShopListFieldsLoadFromAScene) {
    const auto path = std::filesystem::path(testing::TempDir()) / "ui_shop_list.json";
    // The stream is a temporary that is destroyed at the end of this statement, which flushes and
    // closes the file before the loader opens it.
    std::ofstream(path) << R"({"objects": [
      {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas", "scaleMode": 0}],
       "children": [
        {"name": "View", "components": [
           {"type": "RectTransform", "sizeDelta": [400, 300]}, {"type": "RectMask2D"},
           {"type": "Image", "imageType": 1, "border": [8, 8, 8, 8], "fillCenter": false, "pixelsPerUnitMultiplier": 2},
           {"type": "ScrollRect", "content": "@/Canvas/View/Content#RectTransform", "movementType": 2,
            "inertia": false, "scrollSensitivity": 25}],
         "children": [
          {"name": "Content", "components": [
             {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 0]},
             {"type": "VerticalLayoutGroup", "padding": [4, 4, 6, 6], "spacing": 8, "childAlignment": 1,
              "childControlWidth": true},
             {"type": "ContentSizeFitter", "verticalFit": 2}],
           "children": [
            {"name": "Card", "components": [
               {"type": "RectTransform", "sizeDelta": [0, 120]}, {"type": "Image"},
               {"type": "Button", "highlightedColor": "#FFEEAA"}]}]}]}]},
      {"name": "Sign", "components": [{"type": "RectTransform", "sizeDelta": [300, 80]},
                                      {"type": "Canvas", "renderMode": 2}]}
    ]})";
    World world;
    Input::Of(world).SetScreenSize(1280, 720);
    // The loader has to be installed in the world before a scene file is requested from it.
    io::InstallSceneLoader(world);
    std::string error;
    // A failed load returns null, and the test stops here with the loader's message because the
    // lookups below need the scene's objects.
    ASSERT_NE(world.LoadSceneFileNow(path.string(), "Shop", -1, LoadSceneMode::Single, &error), nullptr) << error;
    // One step runs the layout that the size checks at the end depend on.
    world.Step(1.0f / 60.0f);

    GameObject& view = *world.Find("Canvas/View");
    auto& scroll = *view.GetComponent<ScrollRect>();
    // The "#RectTransform" suffix makes the reference resolve to that component and not to the
    // Content object.
    EXPECT_EQ(scroll.content.get(), world.Find("Canvas/View/Content")->GetComponent<RectTransform>());
    // 2 in the file.
    EXPECT_EQ(scroll.movementType, ScrollRect::MovementType::Clamped);
    EXPECT_FLOAT_EQ(scroll.scrollSensitivity, 25);
    EXPECT_NE(view.GetComponent<RectMask2D>(), nullptr);
    auto& image = *view.GetComponent<Image>();
    // 1 in the file.
    EXPECT_EQ(image.imageType, Image::Type::Sliced);
    EXPECT_FALSE(image.fillCenter);
    EXPECT_FLOAT_EQ(image.pixelsPerUnitMultiplier, 2);
    auto& list = *world.Find("Canvas/View/Content")->GetComponent<VerticalLayoutGroup>();
    // 1 in the file, which is the top row's centre.
    EXPECT_EQ(list.childAlignment, TextAnchor::UpperCenter);
    EXPECT_FLOAT_EQ(list.spacing, 8);
    // Laid out: the content fits its one card plus padding; the card spans the padded width.
    EXPECT_FLOAT_EQ(world.Find("Canvas/View/Content")->GetComponent<RectTransform>()->rect().height, 132);
    // The height above is the card's 120 plus 6 + 6 of padding, 132; the spacing of 8 adds nothing
    // with a single card. The content is stretched to the view's 400, and 4 + 4 of padding leaves
    // 392 for the card, whose own sizeDelta width of 0 gives way because the group controls the
    // width.
    EXPECT_FLOAT_EQ(world.Find("Canvas/View/Content/Card")->GetComponent<RectTransform>()->rect().width, 392);
    // Each pair of hex digits is divided by 255, so FF gives 1, and a colour written without alpha
    // digits loads as opaque.
    EXPECT_TRUE(world.Find("Canvas/View/Content/Card")->GetComponent<Button>()->highlightedColor ==
                Color(1, 0xEE / 255.0f, 0xAA / 255.0f, 1));
    // renderMode 2 makes this second root canvas a world-space one.
    EXPECT_TRUE(world.Find("Sign")->GetComponent<Canvas>()->isWorldSpace());
}
