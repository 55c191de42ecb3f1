// Which surface is under the feet: name classification, the grid index and its searches.
#include "tests/game/foam/FoamTestWorld.h"

using namespace engine;
using foam_test::FoamWorldTest;
using Kind = ControlPlayer::FoamSurfaceKind;

// Three independent name tests share one table. A name can pass more than one of them, and the
// case of Latin letters does not matter.
TEST(FoamSurfaceNames, ClassificationTable) {
    struct Case {
        const char* name;
        bool keyboard, bubble, flat;
    };
    // Position matters for the plain word: "PAOMO_small" is a bubble but "sheet_paomo" is not,
    // while "ZhongPaomo" counts even in mid-name. Names with "paomobian" are flat models and must
    // not count as bubbles too, although they begin with or contain the bubble word.
    for (Case c : {Case{"Paomo_Keyboard", true, true, false}, Case{"JIANPAN_key3", true, false, false},
                   Case{"大按键", true, false, false}, Case{"游戏键盘", true, false, false},
                   Case{"PAOMO_small", false, true, false}, Case{"paomobian_01", false, false, true},
                   Case{"xiaopaomobian", false, false, true}, Case{"sheet_paomo", false, false, false},
                   Case{"Sheet_ZhongPaomo_3", false, true, false}, Case{"dapaomo", false, true, false},
                   Case{"泡泡纸", false, true, false}, Case{"泡沫块", false, true, false},
                   Case{"Floor", false, false, false}}) {
        EXPECT_EQ(ControlPlayer::IsKeyboardSurfaceName(c.name), c.keyboard) << c.name;
        EXPECT_EQ(ControlPlayer::IsBubbleWrapSurfaceName(c.name), c.bubble) << c.name;
        EXPECT_EQ(ControlPlayer::IsFlattenedBubbleSurfaceName(c.name), c.flat) << c.name;
    }
    // An empty text never matches, not even an empty pattern, unlike a plain standard search.
    EXPECT_FALSE(ControlPlayer::ContainsIgnoreCase(std::string_view{}, ""));
    EXPECT_FALSE(ControlPlayer::StartsWithIgnoreCase(std::string_view{}, ""));
    EXPECT_TRUE(ControlPlayer::EndsWithIgnoreCase("Bubble_A02", "a02"));
}

TEST_F(FoamWorldTest, KindWalksUpAndPrefersKeyboardOnTheSameObject) {
    GameObject& board = world.CreateGameObject("paomo_keyboard");
    // "Cap" fits no pattern, so the kind has to come from the parent.
    GameObject& key = world.CreateGameObject("Cap", &board.transform());
    Kind kind;
    Transform* matched = nullptr;
    ASSERT_TRUE(ControlPlayer::TryGetFoamSurfaceKind(&key.transform(), kind, matched));
    // The parent's name passes both the keyboard and the bubble test; keyboard wins.
    EXPECT_EQ(kind, Kind::Keyboard);
    EXPECT_EQ(matched, &board.transform());
    GameObject& plain = world.CreateGameObject("Floor");
    EXPECT_FALSE(ControlPlayer::TryGetFoamSurfaceKind(&plain.transform(), kind, matched));
    // A failed lookup must reset both outputs. They still hold the keyboard match from above, and
    // a caller could otherwise act on it.
    EXPECT_EQ(kind, Kind::None);
    EXPECT_EQ(matched, nullptr);
}

TEST_F(FoamWorldTest, VariantNamesLookAtTheObjectThenItsAncestors) {
    struct Case {
        const char* parent;
        const char* name;
        const char* expected;
    };
    // The number is found with or without an underscore and with text after it. "paomo_01_02"
    // yields 02, "paomo" under "Sheet_01" takes its parent's 01, and no number anywhere gives an
    // empty string.
    for (Case c : {Case{"Sheet", "paomo_02_big", "02"}, Case{"Sheet", "paomo02", "02"}, Case{"Sheet", "paomo_01x", "01"},
                   Case{"Sheet", "Paomo01", "01"}, Case{"Sheet", "paomo_01_02", "02"}, Case{"Sheet_01", "paomo", "01"},
                   Case{"Sheet", "paomo", ""}}) {
        GameObject& parent = world.CreateGameObject(c.parent);
        GameObject& child = world.CreateGameObject(c.name, &parent.transform());
        EXPECT_EQ(ControlPlayer::GetBubbleVariantName(&child.transform()), c.expected) << c.parent << "/" << c.name;
    }
}

// Cells are 2 units wide, and the cell's y comes from the world z.
TEST(FoamSurfaceGrid, CellsFloorHalfTheCoordinatesAndIgnoreHeight) {
    struct Case {
        Vector3 p;
        int x, y;
    };
    // Negative coordinates must round down, not towards zero: -0.01 / 2 gives -1, and -2.01 / 2
    // gives -2. Truncation would merge the cells on both sides of the origin into one.
    for (Case c : {Case{{0, 0, 0}, 0, 0}, Case{{1.99f, 50, 3.9f}, 0, 1}, Case{{-0.01f, -9, -2}, -1, -1},
                   Case{{-2.01f, 0, -4.0f}, -2, -2}, Case{{4, 0, -0.5f}, 2, -1}}) {
        FoamSurfaceCell cell = ControlPlayer::GetFoamSurfaceCell(c.p);
        EXPECT_EQ(cell.x, c.x) << c.p.x;
        EXPECT_EQ(cell.y, c.y) << c.p.z;
    }
}

TEST_F(FoamWorldTest, GridIndexHoldsComponentAndNamedSurfacesButNotFlatModels) {
    GameObject& sheet = world.CreateGameObject("BubbleSheet");
    Box("xiaopaomo_1", {-3, 0, -3}, Vector3::one(), &sheet.transform());  // spans cells (-2,-2)…(-2,-2)
    // Flat models go into a list of their own, so a search for the surface under the feet cannot
    // return one.
    Flat("paomobian_1", {-3, 0, -3}, &sheet.transform());
    GameObject& marked = Box("Cap", {5, 0, 5});
    // A component makes an object a surface even though its name says nothing.
    marked.AddComponent<FoamSurfaceObject>();
    // Carries the component but has nothing to draw, so there are no bounds to place in the grid
    // and it is left out.
    GameObject& markedNoRenderer = world.CreateGameObject("Empty");
    markedNoRenderer.AddComponent<FoamSurfaceObject>();
    Box("Floor", {0, -1, 0}, {10, 1, 10});
    ControlPlayer::EnsureFoamSurfaceCache(world);
    ASSERT_EQ(ControlPlayer::s_foamSurfaceEntries.size(), 2u);
    EXPECT_EQ(ControlPlayer::s_flatBubbleSurfaceEntries.size(), 1u);
    // The marked object was created after the bubble, yet it comes first: surfaces with a
    // component are listed ahead of those found by name.
    EXPECT_EQ(ControlPlayer::s_foamSurfaceEntries[0].surfaceObject.get(), marked.GetComponent<FoamSurfaceObject>());
    EXPECT_EQ(ControlPlayer::s_foamSurfaceEntries[1].kind, Kind::BubbleWrap);
    // The bubble's box spans x, z in [-3.5, -2.5]: cells -2 on both axes only.
    EXPECT_EQ(ControlPlayer::s_foamSurfaceCells.count({-2, -2}), 1u);
    // The box ends at x = -2.5, short of the cell border at -2, so the neighbouring cell must stay
    // empty.
    EXPECT_EQ(ControlPlayer::s_foamSurfaceCells.count({-1, -2}), 0u);
}

// The index lists surfaces in hierarchy order, parents before children, however the objects were
// built: made in that order, given children later, or marked after their renderers were added.
// Objects kept across scene loads are not part of the scene's index.
TEST_F(FoamWorldTest, IndexKeepsHierarchyOrderWhateverOrderObjectsWereMadeIn) {
    // Lowers the ready flag so that each call indexes the scene as it is now, then returns the
    // transforms in index order.
    auto rebuild = [this] {
        ControlPlayer::s_foamSurfaceCacheReady = false;
        ControlPlayer::EnsureFoamSurfaceCache(world);
        std::vector<Transform*> order;
        for (const FoamSurfaceEntry& e : ControlPlayer::s_foamSurfaceEntries) order.push_back(e.transform.get());
        return order;
    };
    // Has a valid bubble name, so only its being kept across scene loads can explain why the lists
    // below lack it.
    world.DontDestroyOnLoad(Box("paomo_kept", {9, 0, 9}));
    GameObject& sheet = world.CreateGameObject("Sheet");
    Transform& a1 = Box("paomo_a1", {0, 0, 0}, Vector3::one(), &sheet.transform()).transform();
    Flat("paomobian_a1", {0, 0, 0}, &sheet.transform());
    Transform& b = Box("paomo_b", {2, 0, 0}).transform();
    // a1 is a child of the sheet, which was made before b, so it is listed first.
    EXPECT_EQ(rebuild(), (std::vector<Transform*>{&a1, &b}));
    EXPECT_EQ(ControlPlayer::s_flatBubbleSurfaceEntries.size(), 1u);

    Transform& c = Box("paomo_c", {4, 0, 0}).transform();
    // Made last, but it belongs to the sheet and therefore has to be listed before b and c.
    Transform& a2 = Box("paomo_a2", {0, 0, 2}, Vector3::one(), &sheet.transform()).transform();
    Box("paomo_b1", {2, 0, 2}, Vector3::one(), &b).SetActive(false);  // hidden: not a surface
    EXPECT_EQ(rebuild(), (std::vector<Transform*>{&a1, &a2, &b, &c}));
    // Still one flat model: a rebuild replaces the old list and does not append to it.
    EXPECT_EQ(ControlPlayer::s_flatBubbleSurfaceEntries.size(), 1u);

    // A component on the sheet makes it one surface; its bubbles are no longer indexed by name.
    auto& marked = sheet.AddComponent<FoamSurfaceObject>();
    std::vector<Transform*> order = rebuild();
    // One entry for the sheet plus b and c. The sheet has no renderer itself, so those of its
    // children are what make it count.
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(ControlPlayer::s_foamSurfaceEntries[0].surfaceObject.get(), &marked);
    EXPECT_EQ(std::vector<Transform*>(order.begin() + 1, order.end()), (std::vector<Transform*>{&b, &c}));
}

// Feet may be up to 1.2 above the box's top and 1.25 from its sides, measured from the faces and
// not from the centre.
TEST_F(FoamWorldTest, GridSearchVerticalAndHorizontalLimits) {
    Box("paomo_a", {0, 0, 0});  // bounds y in [-0.5, 0.5], x and z in [-0.5, 0.5]
    struct Case {
        Vector3 feet;
        bool found;
    };
    // Below the box, 0.4 under the bottom face is accepted and 0.6 is not. Above it, 1.7 - 0.5 =
    // 1.2 passes and 1.25 fails; sideways, 1.75 - 0.5 = 1.25 passes and 1.26 fails. The last two
    // cases sit level with the box in x, so z alone decides.
    for (Case c : {Case{{0, -0.9f, 0}, true}, Case{{0, -1.1f, 0}, false}, Case{{0, 1.7f, 0}, true},
                   Case{{0, 1.75f, 0}, false}, Case{{1.75f, 0, 0}, true}, Case{{1.76f, 0, 0}, false},
                   Case{{-0.5f, 0, -1.75f}, true}, Case{{-0.5f, 0, -1.76f}, false}}) {
        Feet(c.feet);
        FoamSurfaceEntry e;
        EXPECT_EQ(player->TryFindFoamSurfaceFromRenderers(e), c.found) << c.feet.x << "," << c.feet.y << "," << c.feet.z;
    }
}

TEST_F(FoamWorldTest, GridSearchTakesTheNearestAndSkipsInactiveOrDestroyed) {
    GameObject& near = Box("paomo_near", {1, 0, 0});
    GameObject& far = Box("paomo_far", {-1.2f, 0, 0});
    // The near box begins at x = 0.5, 0.2 away; the far one ends at -0.7, a full 1.0 away. Both
    // are within reach, so the choice is down to distance.
    Feet({0.3f, 0.5f, 0});
    FoamSurfaceEntry e;
    ASSERT_TRUE(player->TryFindFoamSurface(e));
    EXPECT_EQ(e.transform.get(), &near.transform());
    // The test does not ask for a rebuild here, so the search itself has to pass over entries that
    // were hidden or destroyed after indexing.
    near.SetActive(false);
    ASSERT_TRUE(player->TryFindFoamSurface(e));
    EXPECT_EQ(e.transform.get(), &far.transform());
    world.DestroyImmediate(&far);
    EXPECT_FALSE(player->TryFindFoamSurface(e));
}

TEST_F(FoamWorldTest, HeldKeyWinsTheTriggerSearchOverACloserKey) {
    GameObject& held = Key("KeyA", {0, 0, 0});
    GameObject& closer = Key("KeyB", {1.0f, 0, 0});
    // 0.7 from A's centre and 0.3 from B's.
    Feet({0.7f, 0, 0});  // inside both triggers' reach, nearer to B
    FoamSurfaceEntry e;
    ASSERT_TRUE(player->TryFindFoamSurfaceFromTriggers(e));
    EXPECT_EQ(e.transform.get(), &closer.transform());
    // Marking A as held must outweigh the distance. Otherwise a foot near the border of two keys
    // could switch from the pressed key to its neighbour.
    player->currentPressedKeyboard = &held.transform();
    ASSERT_TRUE(player->TryFindFoamSurfaceFromTriggers(e));
    EXPECT_EQ(e.transform.get(), &held.transform());
    EXPECT_EQ(e.kind, Kind::Keyboard);
    // The held key wins only while the player is really within its trigger, which this confirms.
    EXPECT_TRUE(held.GetComponent<FoamSurfaceObject>()->PlayerInside());
}

TEST_F(FoamWorldTest, ColliderSearchFindsNamedSurfacesBelow) {
    // Spans y from -1 to 0, so its top face is level with the feet.
    GameObject& bubble = Box("dapaomo_7", {0, -0.5f, 0}, {1, 1, 1}, nullptr, true);
    Feet({0, 0, 0});
    FoamSurfaceEntry e;
    ASSERT_TRUE(player->TryFindFoamSurfaceFromCollider(e));
    EXPECT_EQ(e.transform.get(), &bubble.transform());
    EXPECT_EQ(e.kind, Kind::BubbleWrap);
    // The entry must be complete, with kind and renderer filled in, just like one taken from the
    // index.
    EXPECT_EQ(e.renderer.get(), bubble.GetComponent<MeshRenderer>());
}

TEST_F(FoamWorldTest, SceneChangeRebuildsTheIndexAndForgetsStates) {
    GameObject& bubble = Box("paomo_1", {0, 0, 0});
    Box("paomo_far", {20, 0, 20});
    auto state = ControlPlayer::GetFoamSurfaceState(&bubble.transform());
    ASSERT_TRUE(state);
    // Asking again returns the same state, so what is recorded for a surface persists between
    // calls.
    EXPECT_EQ(ControlPlayer::GetFoamSurfaceState(&bubble.transform()), state);
    ASSERT_EQ(ControlPlayer::s_foamSurfaceEntries.size(), 2u);

    Scene& next = world.CreateScene("Next");
    // The old scene's objects still exist; only the change of active scene tells the index that it
    // is out of date.
    world.SetActiveScene(next);
    Box("paomo_2", {0, 0, 0});
    Box("paomo_3", {4, 0, 0});
    FoamSurfaceEntry e;
    Feet({0, 0.5f, 0});
    // Called for its side effect of rebuilding the index; the result does not matter here.
    player->TryFindFoamSurfaceFromRenderers(e);
    EXPECT_EQ(ControlPlayer::s_foamSurfaceEntries.size(), 2u);
    // The grid holds the new scene's surfaces only: no cell of the old one, no old entry in a cell both use.
    EXPECT_EQ(ControlPlayer::s_foamSurfaceCells.count({10, 10}), 0u);
    // paomo_2 covers x from -0.5 to 0.5 and so touches cell 0, while paomo_3 starts at 3.5, in
    // cell 1. A leftover index from the old scene would show up as an additional number.
    EXPECT_EQ(ControlPlayer::s_foamSurfaceCells.at({0, 0}), std::vector<uint32_t>{0});
    EXPECT_TRUE(ControlPlayer::s_foamSurfaceStates.empty());
    // The same bubble gets a new state, because the one recorded before the scene change was
    // forgotten.
    EXPECT_NE(ControlPlayer::GetFoamSurfaceState(&bubble.transform()), state);
}

TEST_F(FoamWorldTest, StateKeepsTheRestPoseAndEveryRenderer) {
    GameObject& bubble = Box("paomo_1", {2, 1, 3}, {1, 2, 1});
    GameObject& hiddenPart = Box("Shine", {2, 1, 3}, Vector3::one(), &bubble.transform());
    // Hidden before the state is first taken, so counting two renderers below proves that inactive
    // children are recorded too.
    hiddenPart.SetActive(false);
    auto state = ControlPlayer::GetFoamSurfaceState(&bubble.transform());
    EXPECT_EQ(state->originalWorldPosition, (Vector3{2, 1, 3}));
    EXPECT_EQ(state->originalLocalScale, (Vector3{1, 2, 1}));
    EXPECT_EQ(state->originalRenderers.size(), 2u);
    ASSERT_TRUE(state->hasOriginalWorldBounds);
    // A unit box under the scale (1, 2, 1) measures exactly that in world space.
    EXPECT_EQ(state->originalWorldBounds.size(), (Vector3{1, 2, 1}));
}

// Scene handles restart in every world: an index built in one world is never served in the next, even
// when the new world's scene has the same handle.
TEST(FoamSurfaceIndex, ANewWorldGetsItsOwnIndex) {
    // Builds a whole world, indexes its one bubble and lets the world go at the end of the call.
    // The static index outlives it, which is what the second call puts to the test.
    auto surfacesIn = [](Vector3 bubbleAt) {
        // Declared before the world, so the directory is removed only after the world that uses it
        // has gone.
        ui_test::TempDir dir;
        World world;
        Application::Of(world).SetPersistentDataPath(dir.path);
        GameObject& b = world.CreateGameObject("paomo_1");
        b.transform().SetPosition(bubbleAt);
        b.AddComponent<MeshFilter>(MeshBuilder::Box());
        b.AddComponent<MeshRenderer>();
        ControlPlayer::EnsureFoamSurfaceCache(world);
        EXPECT_EQ(ControlPlayer::s_foamSurfaceEntries.size(), 1u);
        // The pointer no longer refers to a living renderer once the call returns, so callers may
        // only compare it with null.
        return ControlPlayer::s_foamSurfaceEntries.empty() ? nullptr : ControlPlayer::s_foamSurfaceEntries[0].renderer.get();
    };
    EXPECT_NE(surfacesIn({0, 0, 0}), nullptr);
    EXPECT_NE(surfacesIn({7, 0, 7}), nullptr) << "the second world's bubble is indexed, not the first world's";
}
