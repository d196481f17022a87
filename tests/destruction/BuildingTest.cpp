/*
 * Follows building fragments from their first health value to rubble or vanished debris, mostly in
 * the town that the TownTest fixture sets up. When its health reaches 0, or on Break(), a
 * fragment's body is freed and kicked and the piece moves to the debris layer and container at
 * once; its fragment components go at the end of the frame. Many checks therefore come in two
 * halves, one before runtime.Step() and one after. The building measures its destruction by the
 * fragments that have left it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "destruction/DestructionTestSupport.h"
#include "platform/effects/DestructibleFragment.h"
#include "platform/physics/BoxCollider.h"

namespace {
namespace GRENADIER_UNITY_ID {

using namespace destruction_test;
using engine::Ref;

// The House passes its own value of 30 on to its fragments. The stray one has no building to ask
// and stays at 100, yet its body is held still all the same.
TEST_F(TownTest, FragmentsTakeTheirBuildingsHealthAndAStrayOneKeepsTheDefault) {
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Frag("House", i).HP(), 30);
    EXPECT_EQ(Frag("House", i).maxHP, 30);
    EXPECT_EQ(Frag("House", i).building.Get(), &BuildingNamed("House"));
  }
  const auto* stray = Root("Stray").GetComponent<game::BuildingFrag>();
  ASSERT_NE(stray, nullptr);
  EXPECT_EQ(stray->HP(), 100);
  EXPECT_EQ(stray->maxHP, 100);
  EXPECT_EQ(stray->building.Get(), nullptr);
  EXPECT_TRUE(Root("Stray").GetComponent<engine::Rigidbody>()->IsKinematic());
}

TEST_F(TownTest, ABuildingWithoutFragmentHealthFallsApartWhenCreated) {
  game::Building& ruin = BuildingNamed("Ruin");
  EXPECT_EQ(BuildingObject("Ruin").ChildCount(), 0u);
  EXPECT_EQ(ruin.OriginFragCount(), 2) << "counted before its fragments broke";
  EXPECT_FLOAT_EQ(ruin.DestroyPercent(), 1.f);
  int pieces = 0;
  for (size_t i = 0; i < DebrisArea().ChildCount(); ++i) {
    engine::GameObject& piece = DebrisArea().Child(i);
    // The debris container is shared by the whole town; the Ruin's pieces are told apart by their
    // place, at x = -5 or less.
    if (piece.transform().Position().x > -5.f) continue;
    ++pieces;
    EXPECT_EQ(piece.GetComponent<game::BuildingFrag>(), nullptr);
    EXPECT_EQ(piece.GetComponent<engine::DestructibleFragment>(), nullptr);
    EXPECT_FALSE(piece.GetComponent<engine::Rigidbody>()->IsKinematic());
    EXPECT_EQ(piece.Layer(), runtime.physicsSettings().NameToLayer("Debris"));
  }
  EXPECT_EQ(pieces, 2);
}

TEST_F(TownTest, BreakingFreesThePieceIntoTheDebrisContainerWhereItWas) {
  game::BuildingFrag& frag = Frag("House", 3);
  engine::GameObject& piece = frag.gameObject();
  // Copied before the break, because the piece is given a new parent and its world position must
  // come through that unchanged.
  const engine::Vector3 before = piece.transform().Position();
  frag.SetHP(10);
  EXPECT_EQ(piece.Parent(), &BuildingObject("House")) << "health above 0 keeps it in place";

  frag.SetHP(0);
  auto& body = *piece.GetComponent<engine::Rigidbody>();
  EXPECT_FALSE(body.IsKinematic());
  // The speed is read before any step, so it is the bare kick, without gravity or contacts.
  const float speed = glm::length(body.Velocity());
  EXPECT_GE(speed, game::BuildingFrag::BREAK_SPEED_MIN - 1e-4f);
  EXPECT_LE(speed, game::BuildingFrag::BREAK_SPEED_MAX + 1e-4f);
  EXPECT_EQ(piece.Layer(), runtime.physicsSettings().NameToLayer("Debris"));
  EXPECT_EQ(piece.Parent(), &DebrisArea());
  EXPECT_NEAR(glm::distance(piece.transform().Position(), before), 0.f, 1e-5f);
  EXPECT_NE(piece.GetComponent<game::BuildingFrag>(), nullptr) << "removed at the end of the frame";

  // After this step frag refers to a removed component and must not be used again; piece and body
  // remain valid, since the object and its Rigidbody stay.
  runtime.Step();
  EXPECT_EQ(piece.GetComponent<game::BuildingFrag>(), nullptr);
  EXPECT_EQ(piece.GetComponent<engine::DestructibleFragment>(), nullptr);
  // The collider has to outlast the fragment components, or the piece could not come to rest on
  // anything.
  EXPECT_NE(piece.GetComponent<engine::BoxCollider>(), nullptr);
  // A free body now: whatever its kick, it comes to rest lower, on a brick below or on the ground.
  runtime.StepSeconds(3.f);
  EXPECT_LT(piece.transform().Position().y, before.y - 0.05f);
  EXPECT_LT(glm::length(body.Velocity()), 0.5f);
}

TEST_F(TownTest, PreserveRateDecidesBetweenRubbleAndShrinkingDebris) {
  struct Case {
    const char* building;
    size_t fragments;
    bool becomesDebris;
  } cases[] = {{"House", 4, true}, {"Keep", 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.building);
    std::vector<Ref<engine::GameObject>> pieces;
    // All pieces are collected before the first one breaks, because breaking moves a piece out of
    // the building and shifts the child indices behind it.
    for (size_t i = 0; i < c.fragments; ++i) pieces.emplace_back(&BuildingObject(c.building).Child(i));
    // Health below 0 breaks a fragment just as exactly 0 does.
    for (const auto& piece : pieces) piece->GetComponent<game::BuildingFrag>()->SetHP(-3);
    runtime.Step();
    for (const auto& piece : pieces) {
      // The Ref is tested first, since the piece itself has to survive the frame in which its
      // fragment component is removed.
      ASSERT_TRUE(piece);
      EXPECT_EQ(piece->GetComponent<game::Debris>() != nullptr, c.becomesDebris);
      EXPECT_EQ(piece->Parent(), &DebrisArea());
    }
  }
  // Rubble stays for good; debris is gone within its longest life.
  runtime.StepSeconds(6.5f);
  // The House's four pieces and the Ruin's two, which began in the same container, are gone by
  // now, leaving the Keep's three.
  EXPECT_EQ(DebrisArea().ChildCount(), 3u) << "the Keep's rubble only";
}

TEST_F(TownTest, DestroyPercentFollowsTheFragmentsThatLeft) {
  game::Building& house = BuildingNamed("House");
  EXPECT_EQ(house.OriginFragCount(), 4);
  EXPECT_EQ(house.DestroyedFragCount(), 0);
  EXPECT_FLOAT_EQ(house.DestroyPercent(), 0.f);
  game::BuildingFrag& first = Frag("House", 0);
  first.Break();
  // first is still valid here, because the component is not removed until the frame ends.
  first.Break();  // the same piece twice counts once
  EXPECT_EQ(house.DestroyedFragCount(), 1);
  // The broken piece has already left the House, so index 0 now names another fragment. Two of
  // four gone gives 0.5.
  Frag("House", 0).Break();  // the next one
  EXPECT_FLOAT_EQ(house.DestroyPercent(), 0.5f);
  // Removing the components at the end of the frame must not count the same pieces again.
  runtime.Step();
  EXPECT_FLOAT_EQ(house.DestroyPercent(), 0.5f);
}

TEST_F(TownTest, ASecondBlowInTheSameFrameNeitherKicksAgainNorAddsASecondDebris) {
  game::BuildingFrag& frag = Frag("House", 1);
  engine::GameObject& piece = frag.gameObject();
  frag.SetHP(0);
  // The velocity is copied, not referenced, so that a second kick would show up in the comparison.
  const engine::Vector3 kick = piece.GetComponent<engine::Rigidbody>()->Velocity();
  // Lowering hp directly bypasses SetHP, so the later calls meet a broken fragment whose health
  // has changed in the meantime.
  frag.hp -= 40;
  frag.Break();
  frag.SetHP(-80);
  EXPECT_EQ(piece.GetComponent<engine::Rigidbody>()->Velocity(), kick);
  EXPECT_EQ(piece.GetComponents<game::Debris>().size(), 1u);
  EXPECT_TRUE(frag.IsBroken());
}

// The brick has no Rigidbody, so there is nothing to set free. Even at health 0 it keeps its
// component and its parent, and it does not count as broken.
TEST(BuildingFragTest, WithoutABodyBreakingDoesNothing) {
  engine::Runtime runtime;
  engine::GameObject& house = runtime.CreateGameObject("House");
  house.AddComponent<game::Building>();
  engine::GameObject& brick = runtime.CreateGameObject("Brick");
  brick.transform().SetParent(&house.transform());
  auto& frag = brick.AddComponent<game::BuildingFrag>();
  frag.SetHP(0);
  runtime.Step();
  EXPECT_EQ(brick.GetComponent<game::BuildingFrag>(), &frag);
  EXPECT_EQ(brick.Parent(), &house);
  EXPECT_FALSE(frag.IsBroken());
  EXPECT_EQ(brick.GetComponent<game::Debris>(), nullptr);
}

TEST(BuildingFragTest, WithoutAGameManagerOrDebrisLayerThePieceStillLeavesItsBuilding) {
  engine::Runtime runtime;  // no content: no "Debris" layer, no game manager
  engine::GameObject& house = runtime.CreateGameObject("House");
  // The building is added while it has no children, so its original count is 0. DestroyPercent
  // then has nothing to divide by and must still return 0.
  auto& building = house.AddComponent<game::Building>();
  engine::GameObject& brick = runtime.CreateGameObject("Brick");
  brick.SetLayer(3);
  brick.transform().SetParent(&house.transform());
  brick.transform().SetPosition({2, 1, 0});
  brick.AddComponent<engine::BoxCollider>();
  // This body is what sets the test apart from the one above: with it, Break() goes ahead.
  brick.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
  brick.AddComponent<game::BuildingFrag>().Break();
  // With no debris container to move to, the piece ends up without a parent, and with no layer
  // called "Debris" it keeps layer 3.
  EXPECT_EQ(brick.Parent(), nullptr);
  EXPECT_EQ(brick.Layer(), 3);
  EXPECT_EQ(brick.transform().Position(), engine::Vector3(2, 1, 0));
  EXPECT_EQ(building.DestroyedFragCount(), 0) << "it never had a fragment when counted";
  EXPECT_FLOAT_EQ(building.DestroyPercent(), 0.f) << "no division by zero";
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
