// Tag and type queries read an index the world keeps in step; they must agree with a walk of the scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "engine/core/Reflect.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// Ball and Crate share this base, so a query for Shape has to gather components of several
// concrete types.
class Shape : public Behaviour {};
class Ball final : public Shape {};
class Crate final : public Shape {};
// Derives from Component directly: a query for Component must count it, while one for Shape must
// not.
class Marker final : public Component {};

// An interface beside the component base: results must point at the interface, not the component.
struct Hittable {
    virtual ~Hittable() = default;
    int hits = 0;
};
// Hittable is the second base and has data of its own, so its address differs from that of the
// Target. A result that skipped the pointer adjustment would compare unequal.
class Target final : public Behaviour, public Hittable {};

// What the queries answered before the index: a walk over every object.
std::set<GameObject*> WalkTagged(World& world, const std::string& tag) {
    // This walk asks for active objects only, as the tag queries do. A set forgets order, so the
    // comparison is about membership alone.
    std::set<GameObject*> out;
    world.VisitObjects(false, [&](GameObject& g) {
        if (g.tag() == tag) out.insert(&g);
        return true;
    });
    return out;
}

// The reference answer for type queries. GetComponents also matches derived types, and one object
// may contribute several components.
template <typename T>
std::set<T*> WalkOfType(World& world, bool includeInactive) {
    std::set<T*> out;
    world.VisitObjects(includeInactive, [&](GameObject& g) {
        std::vector<T*> found;
        g.GetComponents<T>(found);
        out.insert(found.begin(), found.end());
        return true;
    });
    return out;
}

template <typename T>
std::set<T*> AsSet(const std::vector<T*>& v) {
    // The sizes are compared before the vector becomes a set, which would otherwise hide an object
    // the index lists twice.
    EXPECT_EQ(std::set<T*>(v.begin(), v.end()).size(), v.size()) << "no duplicates";
    return {v.begin(), v.end()};
}

}  // namespace

// The base lines tie Ball and Crate to Shape. Target's Hittable side is not declared here, yet the
// interface query below must find it.
FOAM_REFLECT(Shape)
FOAM_REFLECT(Ball)
FOAM_REFLECT_BASE(Ball, Shape)
FOAM_REFLECT(Crate)
FOAM_REFLECT_BASE(Crate, Shape)
FOAM_REFLECT(Marker)
FOAM_REFLECT(Target)

TEST(SceneIndexTest, QueriesAgreeWithAWalkThroughRandomChanges) {
    World world;
    // The fixed seed repeats the same changes on each run, so a failing step number can be
    // reproduced. Adding or removing an rng call alters everything after it.
    std::mt19937 rng(7);
    // Refs are needed because destroying a parent also destroys children that are listed here on
    // their own.
    std::vector<Ref<GameObject>> objects;
    const char* tags[] = {"Untagged", "Enemy", "Coin"};
    auto pick = [&]() -> GameObject* {
        // Null until the first object exists, which is why each case below tests g before using
        // it.
        if (objects.empty()) return nullptr;
        return objects[rng() % objects.size()].get();
    };
    // The template has a Ball and the Enemy tag, so it would upset both kinds of query if it were
    // ever indexed as part of the scene.
    GameObject& prefab = world.CreateTemplate("Prefab");
    prefab.AddComponent<Ball>();
    prefab.SetTag("Enemy");
    for (int step = 0; step < 3000; ++step) {
        GameObject* g = pick();
        switch (rng() % 10) {
            case 0:
            case 1: {
                // About half the new objects go under a random existing one, which builds the
                // hierarchies that activation and destruction must follow.
                GameObject* parent = rng() % 2 ? g : nullptr;
                objects.emplace_back(&world.CreateGameObject("O", parent ? &parent->transform() : nullptr));
                break;
            }
            case 2:
                if (g) g->SetActive(!g->activeSelf());
                break;
            case 3:
                if (g) g->SetTag(tags[rng() % 3]);
                break;
            case 4:
                if (g) {
                    if (rng() % 2) g->AddComponent<Ball>();
                    else g->AddComponent<Crate>();
                }
                break;
            case 5:
                // One destroy in three takes effect at once; the others stay pending until a later
                // Step, so queries are also checked in between.
                if (g && rng() % 3 == 0) world.DestroyImmediate(g);
                else if (g) world.Destroy(g);
                break;
            case 6:
                // The size check keeps an object from losing its last remaining component.
                if (g && g->components().size() > 1) world.DestroyImmediate(g->components().back().get());
                break;
            case 7:
                // Moving g under itself or one of its own descendants would close a loop in the
                // hierarchy.
                if (GameObject* p = pick(); g && p && p != g && !p->transform().IsChildOf(g->transform()))
                    g->transform().SetParent(&p->transform());
                break;
            case 8:
                objects.emplace_back(&world.Instantiate(prefab));
                break;
            case 9:
                world.Step(0.02f);
                break;
        }
        // Dead entries leave before the next pick, so a non-empty list always yields a living
        // object.
        objects.erase(std::remove_if(objects.begin(), objects.end(), [](const Ref<GameObject>& r) { return !r; }),
                      objects.end());
        // Walking the scene is slow, so the comparison runs on steps 0, 50, ..., 2950: 60 times in
        // all.
        if (step % 50 != 0) continue;
        for (const char* tag : tags) {
            ASSERT_EQ(AsSet(world.FindGameObjectsWithTag(tag)), WalkTagged(world, tag)) << "step " << step;
            GameObject* first = world.FindWithTag(tag);
            // The walk gives no order to check against, so only whether an object is found is
            // compared, not which one.
            EXPECT_EQ(first != nullptr, !WalkTagged(world, tag).empty());
        }
        for (bool inactive : {false, true}) {
            ASSERT_EQ(AsSet(world.FindObjectsOfType<Shape>(inactive)), WalkOfType<Shape>(world, inactive)) << step;
            ASSERT_EQ(AsSet(world.FindObjectsOfType<Crate>(inactive)), WalkOfType<Crate>(world, inactive)) << step;
            ASSERT_EQ(world.FindObjectsOfType<Transform>(inactive).size(), WalkOfType<Transform>(world, inactive).size());
        }
    }
    EXPECT_EQ(world.FindObjectsOfType<Ball>(true).size(), WalkOfType<Ball>(world, true).size())
        << "template components stay out";
}

TEST(SceneIndexTest, ResultsComeInTheOrderObjectsBecameActive) {
    World world;
    GameObject& a = world.CreateGameObject("A");
    GameObject& b = world.CreateGameObject("B");
    GameObject& c = world.CreateGameObject("C", &a.transform());
    for (GameObject* g : {&a, &b, &c}) g->SetTag("Coin");
    // Components join in the order B, A, C, unlike the objects' creation order, so the result
    // shows which of the two the index follows.
    Ball& ballB = b.AddComponent<Ball>();
    Crate& crateA = a.AddComponent<Crate>();
    Ball& ballC = c.AddComponent<Ball>();
    EXPECT_EQ(world.FindGameObjectsWithTag("Coin"), (std::vector<GameObject*>{&a, &b, &c})) << "in tagging order";
    EXPECT_EQ(world.FindObjectsOfType<Shape>(), (std::vector<Shape*>{&ballB, &crateA, &ballC}))
        << "types merged in the order their components joined";

    a.SetActive(false);  // takes its child C along
    EXPECT_EQ(world.FindGameObjectsWithTag("Coin"), (std::vector<GameObject*>{&b}));
    std::vector<GameObject*> buffer{&a, &c};  // a caller's buffer is replaced, not appended to
    world.FindGameObjectsWithTag("Coin", buffer);
    EXPECT_EQ(buffer, (std::vector<GameObject*>{&b}));
    world.FindGameObjectsWithTag("NoSuchTag", buffer);
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(world.FindObjectOfType<Crate>(), nullptr);
    // An inactive component stays reachable when the query asks for inactive ones too.
    EXPECT_EQ(world.FindObjectOfType<Crate>(true), &crateA);
    a.SetActive(true);  // back after B, parent before child
    EXPECT_EQ(world.FindGameObjectsWithTag("Coin"), (std::vector<GameObject*>{&b, &a, &c}));
    a.AddComponent<Marker>();
    // A and C went back in behind B, which happens to restore the earlier order. The new Marker is
    // no Shape and changes nothing.
    EXPECT_EQ(world.FindObjectsOfType<Shape>(), (std::vector<Shape*>{&ballB, &crateA, &ballC}));
    EXPECT_EQ(world.FindObjectsOfType<Component>().size(), 7u) << "three transforms, three shapes and a marker";

    // Retagging moves B from one list to the other, which leaves A first among the coins.
    b.SetTag("Enemy");
    EXPECT_EQ(world.FindWithTag("Coin"), &a);
    EXPECT_EQ(world.FindWithTag("Enemy"), &b);
    // C goes with its parent, so no coin remains and ballB is the only shape left.
    world.DestroyImmediate(&a);
    EXPECT_EQ(world.FindWithTag("Coin"), nullptr);
    EXPECT_EQ(world.FindObjectsOfType<Shape>(true), (std::vector<Shape*>{&ballB}));
    EXPECT_EQ(world.FindObjectOfType<Marker>(true), nullptr) << "gone with its object";
}

TEST(SceneIndexTest, WorldsKeepTheirOwnIndexesAndLayerNames) {
    World first, second;
    // The position in the list is the layer number, so "Coins" becomes layer 9 in the first world
    // only; the second keeps its default names, with "UI" at 5.
    std::vector<std::string> names(10);
    names[9] = "Coins";
    first.SetLayerNames(names);
    EXPECT_EQ(first.LayerFromName("Coins"), 9);
    EXPECT_EQ(second.LayerFromName("Coins"), -1);
    EXPECT_EQ(second.LayerFromName("UI"), 5);
    // Each world gets something the other lacks, so an index shared between them would show up in
    // either direction.
    first.CreateGameObject("P").SetTag("Player");
    second.CreateGameObject("Q").AddComponent<Ball>();
    EXPECT_EQ(second.FindWithTag("Player"), nullptr);
    EXPECT_EQ(first.FindObjectOfType<Ball>(), nullptr);
    EXPECT_NE(first.FindWithTag("Player"), nullptr);
    EXPECT_NE(second.FindObjectOfType<Ball>(), nullptr);
}

TEST(SceneIndexTest, QueriesByAnInterfaceReturnTheInterface) {
    World world;
    Target& t1 = world.CreateGameObject("T1").AddComponent<Target>();
    // This object sits between the two targets and has no Hittable, so the query must pass over
    // it.
    world.CreateGameObject("B").AddComponent<Ball>();
    Target& t2 = world.CreateGameObject("T2").AddComponent<Target>();
    std::vector<Hittable*> found = world.FindObjectsOfType<Hittable>();
    EXPECT_EQ(found, (std::vector<Hittable*>{static_cast<Hittable*>(&t1), static_cast<Hittable*>(&t2)}));
    EXPECT_EQ(world.FindObjectOfType<Hittable>(), static_cast<Hittable*>(&t1));
}
