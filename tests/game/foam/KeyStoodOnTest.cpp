// A key stood on stays down: keys laid as a bridge, each over a fixed base at the pressed depth (so the
// player stands where a pressed key's top is) above a wide case, are held for as long as the player
// stands still on them, in a small bridge built here and on the course's own key bridge.
#include <iterator>
#include <string>
#include <vector>

#include "tests/game/foam/FoamTestWorld.h"
#include "tests/support/GameScene.h"

using namespace engine;
using foam_test::FoamWorldTest;

namespace {

constexpr float kKeyHeight = 0.5f;
constexpr float kKeySize = 1.5f;
constexpr float kPitch = 1.85f;  // key size and the gap between keys
// The foot point of a player standing on a base: the mover's skin above the base top, plus the lift
// of the foot point over the mover's bottom.
constexpr float kFootOverBase = 0.13f;

}  // namespace

class KeyStoodOnTest : public FoamWorldTest {
protected:
    // Frames of `seconds` standing still at `feet` in which `key` was not held at its pressed depth.
    int FramesNotHeld(Transform& key, Vector3 feet, float seconds) {
        Vector3 pressed = key.position() + Vector3{0, -ControlPlayer::KeyboardPressDepth, 0};
        Feet(feet);
        player->SetGroundedForTest(true);
        int frames = static_cast<int>(seconds * 60.0f + 0.5f), missed = 0;
        for (int i = 0; i < frames; ++i) {
            player->HandleFoamSurfaceAudio(i > 0);
            Frames(1);
            bool held = ControlPlayer::IsKeyboardSurfacePressed(&key) && player->currentPressedKeyboard.get() == &key &&
                        (key.position() - pressed).magnitude() < 1e-4f;
            if (!held) ++missed;
        }
        return missed;
    }

    // A key with its top at `top` over its base at the pressed depth; a FoamSurfaceObject marks it when
    // `marked`, otherwise it is known by its name only and has no collider at all.
    GameObject& BridgeKey(const std::string& name, Vector3 at, float top, bool marked) {
        Vector3 centre{at.x, top - kKeyHeight / 2, at.z};
        Vector3 size{kKeySize, kKeyHeight, kKeySize};
        GameObject& key = marked ? Key(name, centre, size) : Box(name, centre, size);
        float baseTop = top - ControlPlayer::KeyboardPressDepth;
        // The base carries no key word in its name, or it would be taken for a key itself.
        Box("KeyBase_" + name.substr(name.find('_') + 1), {at.x, baseTop - 0.25f, at.z}, {kKeySize, 0.5f, kKeySize},
            nullptr, true);
        return key;
    }
};

TEST_F(KeyStoodOnTest, StandingStillKeepsAKeyDownForTwoSeconds) {
    // A named key beside a marked one over a case, as on the course's bridge; every case stands on its
    // own bridge, far from the others.
    struct Case {
        const char* what;
        bool marked;    // stand on the marked key, else on the named one
        float offsetX;  // of the feet from the key's centre
    };
    const Case cases[] = {
        {"named key, centre", false, 0},
        {"named key, near the gap to a marked key", false, kKeySize / 2 - 0.125f},
        {"marked key, centre", true, 0},
        {"marked key, near the gap to the named key", true, -(kKeySize / 2 - 0.125f)},
    };
    // The surface index is built once per scene, so every bridge is laid before the first step.
    std::vector<Transform*> keys;
    for (size_t i = 0; i < std::size(cases); ++i) {
        float x0 = 30.0f * static_cast<float>(i);
        std::string n = std::to_string(i);
        Box("KeyBridgeCase_" + n, {x0, -1.45f, 0}, {4 * kPitch, 0.6f, 3 * kPitch});
        GameObject& named = BridgeKey("按键_" + n, {x0, 0, 0}, 0, false);
        GameObject& marked = BridgeKey("Key_" + n, {x0 + kPitch, 0, 0}, 0, true);
        keys.push_back(cases[i].marked ? &marked.transform() : &named.transform());
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        Transform& key = *keys[i];
        Vector3 feet = key.position() + Vector3{c.offsetX, 0, 0};
        feet.y = -ControlPlayer::KeyboardPressDepth + kFootOverBase;
        EXPECT_EQ(FramesNotHeld(key, feet, 2.0f), 0) << c.what;
        // Step off onto nothing: the key springs back.
        FramesNotHeld(key, {30.0f * static_cast<float>(i) + 15, 5, 0}, 0.5f);
        EXPECT_FALSE(ControlPlayer::IsKeyboardSurfacePressed(&key)) << c.what;
    }
}

TEST_F(KeyStoodOnTest, CourseKeyBridgeHoldsAKeyStoodOnAndNamesNothingElseAsAKey) {
    std::string error;
    ASSERT_NE(test_support::LoadGameScene(world, error), nullptr) << error;

    // Anything else named like a key (the case under the keys, the pit) would be pressed in its place.
    GameObject* bridge = world.Find("/Course/KeyBridge");
    ASSERT_NE(bridge, nullptr);
    ControlPlayer::EnsureFoamSurfaceCache(world);
    int keys = 0;
    for (const FoamSurfaceEntry& e : ControlPlayer::s_foamSurfaceEntries) {
        if (e.kind != ControlPlayer::FoamSurfaceKind::Keyboard) continue;
        ++keys;
        EXPECT_EQ(e.transform->parent(), &bridge->transform()) << e.transform->gameObject().name();
    }
    EXPECT_GT(keys, 0);

    // A key known by its name, stood on near its edge, as the player does after walking onto the bridge.
    GameObject* key = world.Find("/Course/KeyBridge/按键_r2c2");
    ASSERT_NE(key, nullptr);
    Vector3 rest = key->transform().position();
    Vector3 feet{-0.3f, rest.y + kKeyHeight - ControlPlayer::KeyboardPressDepth + kFootOverBase, rest.z};
    EXPECT_EQ(FramesNotHeld(key->transform(), feet, 2.0f), 0);
}
