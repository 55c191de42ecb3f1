/*
 * Checks that a pet holder shows the chosen child and follows its target, and that a bot draws a
 * new outfit on each enable. The pet learns its choice in two ways: from the EquipPet event while
 * enabled, and from the saved key when it is enabled. Movement is checked in three ranges of
 * distance to the target, by stepping frames of 1/60 s.
 */
#include "game/pets/BasicPetMovement.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/Math.h"
#include "game/pets/BotRandomSkins.h"
#include "game/state/SavedKeys.h"
#include "tests/game/shop/ShopTestWorld.h"

namespace {

using engine::Vector3;

// Adds a pet holder with a spot to follow and a point to look at.
class PetTest : public ShopFixture {
protected:
    // The three children stand for pets 0 to 2. The holder stays inactive until both targets are
    // set, so the pet never wakes without them. The look point lies 5 units along z from the spot.
    BasicPetMovement& MakePet(Vector3 at, Vector3 targetAt) {
        engine::World& w = t.world();
        target = &w.CreateGameObject("PetSpot");
        target->transform().SetPosition(targetAt);
        look = &w.CreateGameObject("PetLook");
        look->transform().SetPosition(targetAt + Vector3{0, 0, 5});
        engine::GameObject& holder = Holder("Pets", 3);
        holder.SetActive(false);
        holder.transform().SetPosition(at);
        BasicPetMovement& pet = holder.AddComponent<BasicPetMovement>();
        pet.targetToMove = &target->transform();
        pet.targetToLook = &look->transform();
        holder.SetActive(true);
        return pet;
    }
    // Both pointers belong to the latest MakePet call; an earlier pet keeps its own targets.
    engine::GameObject* target = nullptr;
    engine::GameObject* look = nullptr;
};

TEST_F(PetTest, ShowsTheSavedPetFollowsEquipsAndPicksUpTheChoiceWhenEnabledAgain) {
    BasicPetMovement& pet = MakePet({0, 0, 0}, {0, 0, 0});
    t.Step();
    EXPECT_EQ(ShownChild(pet.transform()), -1);  // "petUsing" -1: no pet

    ui->EquipPet.Invoke(2);
    EXPECT_EQ(ShownChild(pet.transform()), 2);

    pet.gameObject().SetActive(false);
    // The saved choice is 1 and the unheard event says 0, so showing 1 proves that enabling reads
    // the key.
    SavedKeys::Set(t.world(), SavedKeys::PetUsing, 1);
    ui->EquipPet.Invoke(0);  // not heard while disabled
    pet.gameObject().SetActive(true);
    EXPECT_EQ(ShownChild(pet.transform()), 1);
    // Still listening after being enabled again.
    ui->EquipPet.Invoke(0);
    EXPECT_EQ(ShownChild(pet.transform()), 0);
    pet.TogglePet(-1);
    EXPECT_EQ(ShownChild(pet.transform()), -1);
}

TEST_F(PetTest, CatchesUpFromFarFollowsSmoothlyCloseByAndStaysPutButTurnsWithinTheDeadZone) {
    // Left 25 units behind: back within a second.
    BasicPetMovement& far = MakePet({0, 0, -25}, {0, 0, 0});
    t.Step(60);
    EXPECT_LT(Vector3::Distance(far.transform().position(), target->transform().position()), 0.1f);

    // Between the dead zone and the catch-up distance it closes in at most maxSpeed per second.
    BasicPetMovement& near = MakePet({0, 0, -10}, {50, 0, 0});
    // Puts the pet exactly 10 units from its new spot; it was created about 51 units away.
    near.transform().SetPosition(target->transform().position() + Vector3{0, 0, -10});
    far.gameObject().SetActive(false);
    // The furthest the pet may go in one frame: a sixtieth of maxSpeed.
    float step = t.kFrame * near.maxSpeed;
    Vector3 before = near.transform().position();
    t.Step();
    float moved = Vector3::Distance(before, near.transform().position());
    EXPECT_GT(moved, 0);
    EXPECT_LE(moved, step + 1e-4f);

    // Within the dead zone the position stays but the pet still turns to its look point.
    Vector3 close = target->transform().position() + Vector3{0.05f, 0, 0};
    near.transform().SetPosition(close);
    // Turned half round, away from the look point, so that turning towards it brings the angle to
    // identity down from 180 degrees.
    near.transform().SetRotation(engine::Quaternion::Euler({0, 180, 0}));
    float angleBefore = engine::Quaternion::Angle(near.transform().rotation(), engine::Quaternion::identity());
    t.Step(5);
    EXPECT_EQ(near.transform().position(), close);
    EXPECT_LT(engine::Quaternion::Angle(near.transform().rotation(), engine::Quaternion::identity()), angleBefore);
}

// The variant is drawn by the enable itself, as no frame is stepped here.
TEST(BotRandomSkinsTest, EachEnableShowsOneVariantPerGroupAndDrawsAgain) {
    StateTestWorld t;
    engine::World& w = t.world();
    engine::GameObject& bot = w.CreateGameObject("Bot");
    bot.SetActive(false);
    auto& skins = bot.AddComponent<BotRandomSkins>();
    engine::Transform* groups[3];
    for (int g = 0; g < 3; ++g) {
        engine::GameObject& group = w.CreateGameObject("Group" + std::to_string(g), &bot.transform());
        for (int i = 0; i < 4; ++i) w.CreateGameObject(std::to_string(i), &group.transform());
        groups[g] = &group.transform();
    }
    skins.toc = groups[0];
    skins.ao = groups[1];
    skins.quan = groups[2];
    std::set<std::string> outfits;
    for (int round = 0; round < 12; ++round) {
        bot.SetActive(true);
        std::string outfit;
        for (engine::Transform* group : groups) {
            int shown = 0;
            for (int i = 0; i < group->childCount(); ++i)
                if (group->GetChild(i).gameObject().activeSelf()) {
                    ++shown;
                    // One digit per group in the order toc, ao, quan, such as "203", so equal
                    // strings mean equal outfits.
                    outfit += std::to_string(i);
                }
            EXPECT_EQ(shown, 1);
        }
        outfits.insert(outfit);
        bot.SetActive(false);
    }
    // Three groups of four give 4 * 4 * 4 = 64 outfits, so twelve even draws are very unlikely to
    // agree throughout.
    EXPECT_GT(outfits.size(), 1u);
}

}  // namespace
