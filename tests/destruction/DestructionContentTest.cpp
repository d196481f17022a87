/*
 * Loads one template that carries the effect and destruction components and checks that the values
 * and references written in it arrive on the live objects. The checks go from the loaded kit to
 * its children Glow and Burst, reading fields straight from the components, and then to an
 * instantiated copy. The kit itself is only read, and no frame is stepped, so whatever the copy
 * shows must be in place when Instantiate returns.
 */
#include <gtest/gtest.h>

#include "destruction/Breakable.h"
#include "destruction/DebrisData.h"
#include "destruction/DestructionTestSupport.h"
#include "destruction/FXDebrisExplosion.h"
#include "fx/CircleLineRenderer.h"
#include "fx/FXAlphaCurve.h"
#include "fx/FXLineRendererCircle.h"
#include "fx/FXRagdoll.h"
#include "fx/FXRotationCurve.h"
#include "fx/FXUtils.h"
#include "platform/animation/RigBuilder.h"
#include "platform/content/Content.h"
#include "platform/render/LineRenderer.h"

namespace {
namespace GRENADIER_UNITY_ID {

// Designers write these components by the names of their fields; a template using every one of them
// loads without an error and with the values written.
TEST(DestructionContentTest, EveryEffectAndDestructionComponentLoadsFromATemplate) {
  engine::Runtime runtime(destruction_test::TownOptions());
  std::vector<engine::ContentError> errors;
  engine::GameObject* kit = runtime.content().LoadTemplate("templates/Effect Kit", errors);
  // Every loader message becomes its own non-fatal failure, so they are all printed before the
  // null check below ends the test.
  for (const auto& e : errors) ADD_FAILURE() << e.ToString();
  ASSERT_NE(kit, nullptr);

  const auto& alpha = *kit->GetComponent<game::FXAlphaCurve>();
  EXPECT_FLOAT_EQ(alpha.duration, 0.5f);
  EXPECT_TRUE(alpha.destroyWhenComplete);
  EXPECT_FLOAT_EQ(alpha.curve.Evaluate(1.25f), 0.75f) << "looping after its keys";
  const auto& fx = *kit->GetComponent<game::FXUtils>();
  EXPECT_EQ(fx.gameObjects.at(0).Get(), kit->FindChild("Glow"));
  EXPECT_FLOAT_EQ(fx.autoDestroyDelay, 0.5f);
  EXPECT_EQ(kit->GetComponent<engine::LineRenderer>()->NumCapVertices(), 3);
  // The reference is held as a transform, so it is compared with the address of the child's
  // transform and not with the child object.
  EXPECT_EQ(kit->GetComponent<game::FXRagdoll>()->rigRoot.Get(), &kit->FindChild("Glow")->transform());
  EXPECT_FLOAT_EQ(kit->GetComponent<engine::RigBuilder>()->constraints.at(0).weight, 0.5f);

  const engine::GameObject& glow = *kit->FindChild("Glow");
  EXPECT_TRUE(glow.GetComponent<game::FXRotationCurve>()->y);
  EXPECT_TRUE(glow.GetComponent<game::CircleLineRenderer>()->isDotted);

  const engine::GameObject& burst = *kit->FindChild("Burst");
  EXPECT_EQ(burst.GetComponent<game::FXDebrisExplosion>()->debrisCount, engine::Vector2Int(2, 4));
  EXPECT_FLOAT_EQ(burst.GetComponent<game::Breakable>()->_breakForce, 3.f);
  auto& building = *burst.GetComponent<game::Building>();
  EXPECT_EQ(building.fragHp, 7);
  // Fatal, because the next line reads through this reference.
  ASSERT_NE(building.debrisData.Get(), nullptr);
  EXPECT_FLOAT_EQ(building.debrisData->audioStress.at(1).prob, 0.75f);
  EXPECT_EQ(building.DestroyedFragCount(), 0) << "a template is not running";

  // A clone keeps the designer values and its references inside the tree.
  engine::GameObject& copy = runtime.Instantiate(*kit);
  // Compared with the copy's own Glow by address, so a reference that still pointed into the kit
  // would fail.
  EXPECT_EQ(copy.GetComponent<game::FXUtils>()->gameObjects.at(0).Get(), copy.FindChild("Glow"));
  EXPECT_EQ(copy.GetComponent<engine::LineRenderer>()->PositionCount(), 12) << "the circle drew when enabled";
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
