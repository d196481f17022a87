/*
 * Checks how many debris pieces a burst spawns, when it spawns them, and how they are picked,
 * sized and placed. Each test records the child count of the level's debris container in `before`,
 * builds a burst that is still inactive, then activates it and steps a frame. Pieces() reports the
 * growth since that record, so `before` has to be set ahead of the activation.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "destruction/DestructionTestSupport.h"
#include "destruction/FXDebrisExplosion.h"
#include "platform/content/Content.h"

namespace {
namespace GRENADIER_UNITY_ID {

using engine::GameObject;
using engine::Vector3;

class FXDebrisExplosionTest : public destruction_test::TownTest {
 protected:
  // The object is switched off before the component is added, so count, size range and templates
  // are all set before it can first become active. The caller decides when to switch it on.
  GameObject& Burst(engine::Vector2Int count, const std::vector<std::string>& templates) {
    GameObject& o = runtime.CreateGameObject("Burst");
    o.SetActive(false);
    o.transform().SetPosition({3, 2, -1});
    auto& burst = o.AddComponent<game::FXDebrisExplosion>();
    burst.debrisCount = count;
    burst.sizeRange = {0.5f, 1.5f};
    std::vector<engine::ContentError> errors;
    for (const std::string& name : templates)
      burst.debrisPrefabs.emplace_back(runtime.content().LoadTemplate("templates/" + name, errors));
    EXPECT_TRUE(errors.empty());
    return o;
  }
  // Unsigned subtraction: the container must not have shrunk below `before`, or the result wraps
  // to a huge number.
  size_t Pieces() { return DebrisArea().ChildCount() - before; }

  size_t before = 0;
};

TEST_F(FXDebrisExplosionTest, SpawnsItsCountOnceWhenFirstActive) {
  // Equal bounds fix the count, so {3, 3} gives exactly 3. The range from -2 to -1 must spawn
  // nothing.
  struct Case {
    engine::Vector2Int count;
    size_t spawned;
  } cases[] = {{{0, 0}, 0}, {{3, 3}, 3}, {{-2, -1}, 0}};
  for (const Case& c : cases) {
    // The upper bound differs in each case (0, 3, -1), which is enough to tell the cases apart in
    // a failure message.
    SCOPED_TRACE(c.count.y);
    before = DebrisArea().ChildCount();
    GameObject& burst = Burst(c.count, {"Rock", "Plank"});
    runtime.Step();
    EXPECT_EQ(Pieces(), 0u) << "nothing while inactive";
    burst.SetActive(true);
    runtime.Step();
    EXPECT_EQ(Pieces(), c.spawned);
    // Switching off and on again gives the burst a second chance to spawn; the count must stay
    // where it was.
    burst.SetActive(false);
    burst.SetActive(true);
    runtime.Step();
    EXPECT_EQ(Pieces(), c.spawned) << "once per object";
  }
}

TEST_F(FXDebrisExplosionTest, PiecesArePickedPlacedSizedPerAxisAndTurnedAtRandom) {
  before = DebrisArea().ChildCount();
  Burst({40, 40}, {"Rock", "Plank"}).SetActive(true);
  runtime.Step();
  ASSERT_EQ(Pieces(), 40u);
  std::set<std::string> kinds;
  // Counts pieces whose three axes are equal. One random draw shared by all axes would make all 40
  // uniform, while separate draws should leave none.
  int uniform = 0;
  for (size_t i = before; i < DebrisArea().ChildCount(); ++i) {
    GameObject& piece = DebrisArea().Child(i);
    kinds.insert(piece.Name());
    const Vector3 s = piece.transform().LocalScale();
    for (int a = 0; a < 3; ++a) {
      EXPECT_GE(s[a], 0.5f);
      EXPECT_LE(s[a], 1.5f);
    }
    if (s.x == s.y && s.y == s.z) ++uniform;
  }
  // With 40 picks from two templates, both names are expected to turn up, and no other name may.
  EXPECT_EQ(kinds, (std::set<std::string>{"Rock", "Plank"}));
  EXPECT_EQ(uniform, 0);
  // Placed at the burst (and falling from there under gravity since).
  GameObject& last = DebrisArea().Child(DebrisArea().ChildCount() - 1);
  EXPECT_NEAR(last.transform().Position().x, 3.f, 0.05f);
  EXPECT_NEAR(last.transform().Position().z, -1.f, 0.05f);
}

TEST_F(FXDebrisExplosionTest, WithoutTemplatesNothingComes) {
  before = DebrisArea().ChildCount();
  Burst({3, 3}, {}).SetActive(true);
  runtime.Step();
  // The count asks for 3 pieces, so only the empty template list can hold the result at zero.
  EXPECT_EQ(Pieces(), 0u);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
