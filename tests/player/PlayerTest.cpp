// The soldier on the yard with the real animator, triggers and physics: targeting rules, the search
// timer after a loss, the throw cycle and its reload floor, and death.

#include <cmath>

#include "combat/Bomb.h"
#include "combat/BombData.h"
#include "combat/CombatTestSupport.h"
#include "core/SkillSaveData.h"
#include "platform/animation/Animator.h"
#include "platform/character/CharacterMover.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "fx/CircleLineRenderer.h"
#include "ui/UIGame.h"

namespace game {
namespace {
namespace GRENADIER_UNITY_ID {

using engine::Vector3;

class PlayerTest : public combat_test::CombatTest {
 protected:
  // Some tests call this several times to get a fresh yard for each case. The frame length can be
  // chosen where a timer has to be hit exactly.
  void Begin(float frameDelta = 1.f / 60.f) {
    Start(1, frameDelta);
    EnterYard();
    // The reload cases below are worked for a bomb kind with a 1 s reload.
    if (BombData* kind = soldier->GetBombData()) kind->reloadTime = 1.f;
  }
  // A point at a distance and a bearing (degrees from +z towards +x) from the soldier.
  static Vector3 At(float distance, float bearing) {
    // Sine goes to x and cosine to z because bearing 0 is +z. At(9, 30) is thus (4.5, 0, 7.8),
    // ahead and to the right.
    const float r = bearing * engine::math::Deg2Rad;
    return {distance * std::sin(r), 0.f, distance * std::cos(r)};
  }
  // Searches come a second apart, so a target spawned after the first one is found within a second.
  bool Acquire() {
    return StepUntil([&] { return soldier->Target() != nullptr; }, 1.2f);
  }
  std::vector<Bomb*> ThrownBombs() const {
    std::vector<Bomb*> bombs;
    // Only scene roots are looked at. The bomb in the hand hangs under the soldier's slot and is
    // not among them, and IsThrown filters out any other bomb that is not in flight.
    for (engine::GameObject* root : runtime->scenes().GetActiveScene().GetRootGameObjects())
      if (Bomb* b = root->GetComponent<Bomb>(); b && b->IsThrown()) bombs.push_back(b);
    return bombs;
  }
};

TEST_F(PlayerTest, CreationFillsHealthCarriesABombAndSetsSpeedAndRangeFromSkills) {
  // Skills are stored between Start and EnterYard because the soldier takes health, speed and
  // range from them when it is created. Begin would enter the yard too early for that.
  Start();
  SkillSaveData::Set(SkillData::Type::Health, 0.5f);
  SkillSaveData::Set(SkillData::Type::Speed, 0.2f);
  SkillSaveData::Set(SkillData::Type::Range, 0.1f);
  EnterYard();
  EXPECT_FLOAT_EQ(soldier->HP(), 300.f);  // 200 × 1.5
  // A speed skill of 0.2 turns 10 into 12, and a range skill of 0.1 turns 15 into 16.5.
  EXPECT_FLOAT_EQ(soldier->GetComponent<engine::CharacterMover>()->MoveSpeed(), 12.f);
  EXPECT_FLOAT_EQ(soldier->detectArea->Radius(), 16.5f);
  Bomb* held = soldier->GetBomb();
  ASSERT_NE(held, nullptr);
  EXPECT_FALSE(held->IsThrown());
  EXPECT_EQ(held->bombData.Get(), soldier->startBomb.Get());
  EXPECT_EQ(held->transform().Parent(), &soldier->bombSlot->transform());
  // The bomb is carried at 0.3 of its size. The throw test finds it back at full scale once
  // released.
  EXPECT_FLOAT_EQ(held->transform().LocalScale().x, 0.3f);
  // The first raise from 0 is no damage: no health bar.
  EXPECT_EQ(UIGame::instance.Get(), nullptr);
}

TEST_F(PlayerTest, ValidTargetsAreAliveWithinTheDetectionRadiusAndHalfTheFieldOfView) {
  Begin();
  // Centres are 1 above the pivots for both, so centre distances equal pivot distances.
  struct Case {
    const char* what;
    float distance, bearing;
    bool valid;
  };
  // The radius itself still counts as inside. The angular limit lies between 44 and 46 degrees to
  // one side, and these two cases stand at 8 so that distance plays no part in them.
  const Case cases[] = {
      {"ahead", 10.f, 0.f, true},
      {"exactly at the radius", 15.f, 0.f, true},
      {"just beyond the radius", 15.01f, 0.f, false},
      {"44 degrees off", 8.f, 44.f, true},
      {"46 degrees off", 8.f, 46.f, false},
      {"behind", 5.f, 180.f, false},
  };
  std::vector<Enemy*> enemies;
  for (const Case& c : cases) enemies.push_back(&SpawnEnemy(At(c.distance, c.bearing)));
  runtime->Step();
  // CheckTarget is asked directly, so the answer does not depend on when the next search is due or
  // on which enemy it would prefer.
  for (size_t i = 0; i < enemies.size(); ++i) EXPECT_EQ(soldier->CheckTarget(enemies[i]), cases[i].valid) << cases[i].what;
  enemies[0]->SetHP(0);
  EXPECT_FALSE(soldier->CheckTarget(enemies[0])) << "dead";
  EXPECT_FALSE(soldier->CheckTarget(nullptr));
}

TEST_F(PlayerTest, AtEqualDistanceTheEarlierListedEnemyBecomesTheTarget) {
  // Both spawn orders are tried at mirrored positions. If the choice came from the side and not
  // from the list order, one of the two passes would fail.
  for (bool leftFirst : {true, false}) {
    Begin();
    const Vector3 left = At(9.f, -30.f), right = At(9.f, 30.f);
    Enemy& first = SpawnEnemy(leftFirst ? left : right);
    SpawnEnemy(leftFirst ? right : left);
    ASSERT_TRUE(Acquire());
    ASSERT_EQ(soldier->EnemyList().size(), 2u);
    ASSERT_EQ(soldier->EnemyList()[0].Get(), &first);
    EXPECT_EQ(soldier->Target(), &first) << (leftFirst ? "left spawned first" : "right spawned first");
  }
}

TEST_F(PlayerTest, AnEnemyFiveHundredUnitsAwayIsNeverChosenWhateverTheRadius) {
  Begin();
  runtime->Step();
  // The radius is widened after the first frame, well past 500, so CheckTarget accepts the far
  // enemy and only the search's own distance limit can leave it out.
  soldier->detectArea->SetRadius(2000.f);
  Enemy& far = SpawnEnemy(At(500.f, 0.f));
  // With searches a second apart, this span holds at least two that had the enemy listed and
  // passed it over.
  runtime->StepSeconds(2.5f);
  ASSERT_EQ(soldier->EnemyList().size(), 1u);
  EXPECT_TRUE(soldier->CheckTarget(&far));
  EXPECT_EQ(soldier->Target(), nullptr);
  // Half a unit nearer is enough. The limit excludes 500 itself but lets 499.5 through.
  Enemy& near = SpawnEnemy(At(499.5f, 0.f));
  runtime->StepSeconds(1.1f);
  EXPECT_EQ(soldier->Target(), &near);
}

// A frame of 1/64 s adds up to exactly 1 s after 64 frames.
TEST_F(PlayerTest, AfterTheTargetDiesTheNextIsChosenOnceTheFramesSinceTheLossReachOneSecond) {
  Begin(1.f / 64.f);
  // The enemy at 7 is taken before the one at 8. The second stays listed and valid throughout, so
  // after the first dies only the timer delays its choice.
  Enemy& a = SpawnEnemy(At(7.f, -20.f));
  Enemy& b = SpawnEnemy(At(8.f, 20.f));
  ASSERT_TRUE(Acquire());
  ASSERT_EQ(soldier->Target(), &a);
  a.SetHP(0);
  // 63 frames make 0.984 s, one frame short of the second.
  runtime->StepFrames(63);
  EXPECT_EQ(soldier->Target(), nullptr);
  runtime->Step();
  EXPECT_EQ(soldier->Target(), &b);
}

TEST_F(PlayerTest, OneThrowCycleReleasesAt45DegreesEmptiesTheHandAndReloads) {
  Begin();
  Enemy& enemy = SpawnEnemy(At(10.f, 0.f));
  ASSERT_TRUE(Acquire());
  // The count stops on the release frame. It should be about 18 at 60 frames a second, give or
  // take 3, and the cap of 60 ends the loop if no bomb ever leaves the hand.
  int frames = 0;
  while (ThrownBombs().empty() && frames++ < 60) runtime->Step();
  std::vector<Bomb*> bombs = ThrownBombs();
  ASSERT_EQ(bombs.size(), 1u) << "the animation's release comes 0.3 s after the trigger";
  EXPECT_NEAR(frames / 60.f, 0.3f, 0.05f);
  Bomb& bomb = *bombs[0];
  EXPECT_EQ(bomb.bombData.Get(), soldier->startBomb.Get());
  EXPECT_FLOAT_EQ(bomb.transform().LocalScale().x, 1.f);
  auto* body = bomb.GetComponent<engine::Rigidbody>();
  ASSERT_NE(body, nullptr);
  EXPECT_FALSE(body->IsKinematic());
  const Vector3 v = body->Velocity();
  EXPECT_NEAR(v.y, glm::length(engine::Vector2(v.x, v.z)), 0.3f) << "45 degrees, less a step of gravity";
  // The hand already has its next bomb at this point, but it is inactive until the reload ends.
  EXPECT_FALSE(soldier->GetBomb()->gameObject().ActiveSelf());
  // The loop above stepped no further than the release, so the timer still holds its full value.
  EXPECT_FLOAT_EQ(soldier->ReloadTimer(), 1.f);
  runtime->StepSeconds(1.05f);
  EXPECT_TRUE(soldier->GetBomb()->gameObject().ActiveSelf());
  EXPECT_GT(enemy.HP(), 0);
}

TEST_F(PlayerTest, TheAttackSpeedSkillShortensTheReloadDownToHalfASecond) {
  struct Case {
    float attackSpeed;
    float reload;
  };
  // The skill's share is taken off the 1 s reload: 0.3 leaves 0.7 and 0.5 leaves 0.5. A skill of
  // 0.8 would leave 0.2, which the floor raises to 0.5.
  for (const Case c : {Case{0.f, 1.f}, Case{0.3f, 0.7f}, Case{0.5f, 0.5f}, Case{0.8f, 0.5f}}) {
    Begin();
    // Storing the skill after the yard is entered works because the throw reads it, not the
    // soldier's creation.
    SkillSaveData::Set(SkillData::Type::AttackSpeed, c.attackSpeed);
    SpawnEnemy(At(10.f, 0.f));
    ASSERT_TRUE(Acquire());
    // Calling the release directly skips the wait for the animation, and the timer is read before
    // any frame can run it down.
    soldier->OnThrow();
    EXPECT_FLOAT_EQ(soldier->ReloadTimer(), c.reload) << "attack speed " << c.attackSpeed;
  }
}

TEST_F(PlayerTest, AReleaseWithoutAValidTargetThrowsNothingAndDoesNotReload) {
  Begin();
  runtime->Step();
  // There are no enemies in the yard. An animation release can still arrive in that state, and it
  // must leave both the bomb and the timer alone.
  soldier->OnThrow();
  EXPECT_TRUE(ThrownBombs().empty());
  EXPECT_EQ(soldier->ReloadTimer(), 0.f);
}

TEST_F(PlayerTest, DeathHappensOnceStopsTheMoverAndFailsTheLevel) {
  Begin();
  runtime->Step();
  // Negative health is clamped to 0. The level stops and the mover is disabled within this call,
  // before another frame runs.
  soldier->SetHP(-20.f);
  EXPECT_EQ(soldier->HP(), 0.f);
  EXPECT_TRUE(gm->IsStop());
  EXPECT_FALSE(soldier->GetComponent<engine::CharacterMover>()->Enabled());
  runtime->StepSeconds(0.5f);
  // The body is gone after the steps, so physics no longer moves the fallen soldier.
  EXPECT_EQ(soldier->GetComponent<engine::Rigidbody>(), nullptr);
  // During a cross-fade the death state is still the next one, so both slots are checked.
  EXPECT_TRUE(soldier->animator->GetCurrentAnimatorStateInfo(0).IsName("Die") ||
              soldier->animator->GetNextAnimatorStateInfo(0).IsName("Die"));
  soldier->SetHP(-50.f);
  EXPECT_EQ(soldier->HP(), 0.f);
  // Above the maximum is stored as it is: there is no upper bound.
  Begin();
  runtime->Step();
  soldier->SetHP(soldier->CurrentMaxHP() + 50.f);
  EXPECT_FLOAT_EQ(soldier->HP(), 250.f);
}

TEST_F(PlayerTest, TheDetectionRingShowsTheRangeLessTwo) {
  Begin();
  runtime->StepFrames(2);
  ASSERT_TRUE(soldier->detectAreaCircle);
  // The range without skills is 15, so the ring is drawn at 15 - 2 = 13.
  EXPECT_FLOAT_EQ(soldier->detectAreaCircle->radius, 13.f);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace game
