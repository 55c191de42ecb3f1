// tests/game/foam/FoamTestWorld.h — a small world for the foam-surface tests: a player controller
// whose foot point is its position (no mover unless asked for), and builders for bubbles, flattened
// models and keys made of unit boxes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/economy/GameManager.h"
#include "game/foam/FoamSurfaceObject.h"
#include "game/player/ControlPlayer.h"
#include "tests/game/ui/UiTestWorld.h"

namespace foam_test {

using namespace engine;

class FoamWorldTest : public ui_test::UiWorldTest {
protected:
    void SetUp() override {
        GameManager::started = false;  // the tests call the foam operations themselves
        PlayerPrefs::Of(world).SetInt("tut0", 1);
        GameObject& p = world.CreateGameObject("Player");
        player = &p.AddComponent<ControlPlayer>();
        Frames(1);
    }

    // A unit box with a renderer (and a collider when asked), scaled and placed in world space.
    GameObject& Box(const std::string& name, Vector3 pos, Vector3 scale = Vector3::one(), Transform* parent = nullptr,
                    bool collider = false) {
        GameObject& g = world.CreateGameObject(name, parent);
        g.transform().SetPosition(pos);
        g.transform().SetLocalScale(scale);
        g.AddComponent<MeshFilter>(MeshBuilder::Box());
        g.AddComponent<MeshRenderer>();
        if (collider) g.AddComponent<BoxCollider>();
        return g;
    }

    // A hidden flattened model, as sheets keep one beside each bubble.
    GameObject& Flat(const std::string& name, Vector3 pos, Transform* parent = nullptr) {
        GameObject& g = Box(name, pos, {1, 0.2f, 1}, parent);
        g.SetActive(false);
        return g;
    }

    // A key with a FoamSurfaceObject and its trigger.
    GameObject& Key(const std::string& name, Vector3 pos, Vector3 scale = {1, 0.4f, 1}, Transform* parent = nullptr) {
        GameObject& g = Box(name, pos, scale, parent);
        g.AddComponent<BoxCollider>().SetIsTrigger(true);
        g.AddComponent<FoamSurfaceObject>().kind = FoamSurfaceObject::SurfaceKind::Keyboard;
        return g;
    }

    void Feet(Vector3 p) { player->transform().SetPosition(p); }
    float Now() const { return world.time().time; }
    void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }

    int SoundObjects(std::string_view name) const {
        int n = 0;
        std::string full = "FoamSurfaceSFX_" + std::string(name);
        world.VisitObjects(true, [&](GameObject& g) {
            if (g.name() == full) ++n;
            return true;
        });
        return n;
    }

    // Steps up to `frames` frames; true as soon as a new sound object of that name appears (each lives
    // longer than a frame, so an increase from one frame to the next is a new sound).
    bool SoundWithin(std::string_view name, int frames) {
        int before = SoundObjects(name);
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            int now = SoundObjects(name);
            if (now > before) return true;
            before = now;
        }
        return false;
    }

    ControlPlayer* player = nullptr;
};

}  // namespace foam_test
