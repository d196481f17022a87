// Enemies on the yard with the real sight ray, triggers and animator: the react/reload/fire rhythm,
// the cease countdown, walls and the field-of-view limit, health and death, and the dog tags.

#include <vector>

#include "combat/CombatTestSupport.h"
#include "combat/EnemyRaycaster.h"
#include "combat/EnemyWeapon.h"
#include "core/Events.h"
#include "platform/animation/Animator.h"
#include "destruction/BuildingFrag.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/services/EventBus.h"
#include "player/Item.h"

namespace game {
namespace {
namespace GRENADIER_UNITY_ID {

using engine::Vector3;

class EnemyTest : public combat_test::CombatTest {
 protected:
  void Begin(float frameDelta = 1.f / 60.f) {
    Start(5, frameDelta);
    EnterYard();
  }
  std::vector<Item*> Drops() const {
    std::vector<Item*> items;
    engine::GameObject& area = *gm->itemArea;
    for (size_t i = 0; i < area.ChildCount(); ++i)
      if (Item* item = area.Child(i).GetComponent<Item>()) items.push_back(item);
    return items;
  }
};

TEST_F(EnemyTest, HealthIsFilledAtStartSoTheEnemyCountsAsLiving) {
  Begin();
  Enemy& enemy = SpawnEnemy({0, 0, 10});
  EXPECT_EQ(enemy.HP(), 0);
  runtime->Step();
  EXPECT_EQ(enemy.HP(), 100);
  EXPECT_EQ(gm->AllEnemys().size(), 1u);
  EXPECT_TRUE(enemy.Collider()->Enabled());
}

// 1/64 s frames: 0.1 s of fire interval takes 7 frames, the 0.5 s reaction 32, the 1 s reload 64.
TEST_F(EnemyTest, ASeenSoldierIsFiredAtInClipsAfterTheReactionTime) {
  Begin(1.f / 64.f);
  Enemy& enemy = SpawnEnemy({0, 0, 10}, true);
  int frame = 0, acquired = -1;
  std::vector<int> shots;
  int bullets = enemy.CurBulletCount();
  while (shots.size() < 5 && frame < 400) {
    runtime->Step();
    ++frame;
    if (acquired < 0 && enemy.Target()) acquired = frame;
    if (enemy.CurBulletCount() < bullets) shots.push_back(frame);
    bullets = enemy.CurBulletCount();
  }
  ASSERT_GE(acquired, 0);
  ASSERT_EQ(shots.size(), 5u);
  EXPECT_TRUE(enemy.IsAiming());
  EXPECT_EQ(shots[0] - acquired, 33);  // 32 frames of reaction, one to fill the clip
  EXPECT_EQ(shots[1] - shots[0], 7);
  EXPECT_EQ(shots[2] - shots[1], 7);
  EXPECT_EQ(shots[3] - shots[2], 64 + 7);  // the reload, then the fire interval that was running
  EXPECT_EQ(shots[4] - shots[3], 7);
  EXPECT_LT(soldier->HP(), soldier->CurrentMaxHP());
}

TEST_F(EnemyTest, AfterTheSoldierLeavesTheTargetIsKeptUntilTheCeaseCountdownWhichAbsencesShare) {
  Begin();
  Enemy& enemy = SpawnEnemy({0, 0, 10}, true);
  ASSERT_TRUE(StepUntil([&] { return enemy.Target() != nullptr; }, 1.f));
  auto away = [&] { soldier->transform().SetPosition({60, 0, 0}); };
  auto back = [&] { soldier->transform().SetPosition({0, 0, 0}); };
  away();
  runtime->StepSeconds(0.6f);
  EXPECT_FALSE(enemy.PlayerInRange());
  EXPECT_NE(enemy.Target(), nullptr);
  back();
  runtime->StepSeconds(0.3f);
  ASSERT_TRUE(enemy.PlayerInRange());
  away();
  // About 0.6 s were counted already: the rest of the second runs out well before another 0.6 s.
  EXPECT_TRUE(StepUntil([&] { return enemy.Target() == nullptr; }, 0.5f));
  EXPECT_FALSE(enemy.IsAiming());
  EXPECT_EQ(enemy.ReactTimer(), 0.f);
}

TEST_F(EnemyTest, AWallBetweenHeadAndSoldierDropsTheTargetAtTheNextCheck) {
  Begin();
  Enemy& enemy = SpawnEnemy({0, 0, 10}, true);
  ASSERT_TRUE(StepUntil([&] { return enemy.Target() != nullptr; }, 1.f));
  Box("Wall", {0, 1.5f, 5}, {4, 3, 0.3f}, "Building");
  EXPECT_TRUE(StepUntil([&] { return enemy.Target() == nullptr; }, 0.15f));
}

TEST_F(EnemyTest, TheSightConeEndsStrictlyInsideHalfTheFieldOfView) {
  Begin();
  struct Case {
    const char* what;
    float yaw;  // the enemy stands at (-10, 0, 0); yaw 0 looks along +z, so the soldier is 90° aside
    float fov;
    bool seen;
  };
  const Case cases[] = {
      {"90 degrees with fov 180", 0.f, 180.f, false},
      {"89 degrees with fov 180", 1.f, 180.f, true},
      {"straight at it", 90.f, 180.f, true},
      {"31 degrees with fov 60", 59.f, 60.f, false},
      {"29 degrees with fov 60", 61.f, 60.f, true},
  };
  Enemy& enemy = SpawnEnemy({-10, 0, 0}, false, 0.f);
  runtime->Step();
  for (const Case& c : cases) {
    enemy.transform().SetRotation(engine::math::Euler(0.f, c.yaw, 0.f));
    enemy.raycaster->fov = c.fov;
    EXPECT_EQ(enemy.raycaster->HasSightOfPlayer(), c.seen) << c.what;
  }
  Box("Wall", {-5, 1.5f, 0}, {0.3f, 3, 4}, "Building");
  runtime->Step();
  enemy.transform().SetRotation(engine::math::Euler(0.f, 90.f, 0.f));
  EXPECT_FALSE(enemy.raycaster->HasSightOfPlayer()) << "behind a wall";
}

TEST_F(EnemyTest, DeathRunsOnceAndAnnouncesTheCountAfterTheEnemyLeftIt) {
  Begin();
  Enemy& enemy = SpawnEnemy({0, 0, 10}, true);
  SpawnEnemy({5, 0, 10});
  runtime->Step();
  std::vector<size_t> countsSeen;
  runtime->events().StartListening(Events::ENEMY_COUNT_CHANGED, [&] { countsSeen.push_back(gm->AllEnemys().size()); });
  enemy.SetHP(60);
  EXPECT_TRUE(countsSeen.empty());
  enemy.SetHP(-40);
  EXPECT_EQ(enemy.HP(), 0);
  EXPECT_EQ(countsSeen, std::vector<size_t>{1});
  EXPECT_FALSE(enemy.Collider()->Enabled());
  EXPECT_FALSE(enemy.Weapon()->GetComponent<engine::Rigidbody>()->IsKinematic()) << "the gun falls";
  enemy.SetHP(-100);
  EXPECT_EQ(countsSeen.size(), 1u);
  EXPECT_EQ(Drops().size(), 3u);
  // Dead enemies stay where they fell and do nothing more.
  const Vector3 where = enemy.transform().Position();
  runtime->StepSeconds(4.f);
  EXPECT_EQ(enemy.transform().Position(), where);
  EXPECT_EQ(enemy.CurBulletCount(), 0);
}

TEST_F(EnemyTest, DogTagsShareTheAmountRoundedUpAndFlyUpOrSideways) {
  struct Case {
    int count, amount;
    size_t drops;
    int each;
  };
  for (const Case c : {Case{3, 10, 3, 4}, Case{0, 50, 0, 0}, Case{1, 7, 1, 7}, Case{4, 2, 4, 1}}) {
    Begin();
    Enemy& enemy = SpawnEnemy({0, 0, 10});
    enemy.itemCount = c.count;
    enemy.itemAmount = c.amount;
    runtime->Step();
    enemy.SetHP(0);
    const std::vector<Item*> drops = Drops();
    ASSERT_EQ(drops.size(), c.drops) << c.count << " for " << c.amount;
    for (Item* item : drops) {
      EXPECT_EQ(item->amount, c.each);
      EXPECT_EQ(item->type, ItemType::DogTag);
      EXPECT_EQ(item->transform().Position(), enemy.CenterPos());
      const engine::Vector3 v = item->GetComponent<engine::Rigidbody>()->Velocity();
      EXPECT_GE(v.y, 0.f);
      EXPECT_GE(glm::length(v), 8.f - 1e-3f);
      EXPECT_LE(glm::length(v), 15.f + 1e-3f);
    }
  }
}

TEST_F(EnemyTest, AnUnarmedEnemyNeverAimsAndADeadTargetIsNoLongerFiredAt) {
  Begin();
  Enemy& unarmed = SpawnEnemy({-4, 0, 10});
  Enemy& armed = SpawnEnemy({4, 0, 10}, true);
  ASSERT_TRUE(StepUntil([&] { return armed.Target() != nullptr; }, 1.f));
  runtime->StepSeconds(1.f);
  EXPECT_EQ(unarmed.Target(), nullptr);
  EXPECT_FALSE(unarmed.animator->GetBool("HasWeapon"));
  soldier->SetHP(0.f);
  const int clip = armed.CurBulletCount();
  runtime->StepSeconds(0.8f);
  EXPECT_EQ(armed.Target(), soldier) << "still aimed at";
  EXPECT_EQ(armed.CurBulletCount(), clip);
  runtime->StepSeconds(2.f);
  EXPECT_EQ(armed.CurBulletCount(), clip) << "never fired at";
}

// The test template stands still and reacts on time; with variation each enemy takes its own step and
// reaction time, inside the ranges, the same for the same seed and different for another.
struct EnemyVariationDraw {
  Vector3 step;
  float reactTime;
  bool operator==(const EnemyVariationDraw&) const = default;
};

class EnemyVariationTest : public EnemyTest {
 protected:
  std::vector<EnemyVariationDraw> Draws(std::uint32_t seed, float jitter, float spread) {
    Start(seed);
    EnterYard();
    std::vector<Enemy*> enemies;
    for (int i = 0; i < 8; ++i) {
      Enemy& enemy = SpawnEnemy({static_cast<float>(2 * i), 0, 10});
      enemy.placementJitter = jitter;
      enemy.reactTimeSpread = spread;
      enemies.push_back(&enemy);
    }
    runtime->Step();
    std::vector<EnemyVariationDraw> draws;
    for (size_t i = 0; i < enemies.size(); ++i) {
      const Vector3 step = enemies[i]->transform().Position() - Vector3(2.f * static_cast<float>(i), 0, 10);
      draws.push_back({step, enemies[i]->reactTime});
    }
    return draws;
  }
};

TEST_F(EnemyVariationTest, EachEnemyStartsWithinItsRangesAsTheSeedDecides) {
  const std::vector<EnemyVariationDraw> first = Draws(3, 1.5f, 0.4f);
  for (const EnemyVariationDraw& d : first) {
    EXPECT_FLOAT_EQ(d.step.y, 0.f);
    EXPECT_LE(glm::length(d.step), 1.5f + 1e-4f);
    EXPECT_GE(d.reactTime, 0.5f * 0.6f - 1e-6f);
    EXPECT_LE(d.reactTime, 0.5f * 1.4f + 1e-6f);
  }
  EXPECT_NE(first[0], first[1]) << "enemies draw apart";
  EXPECT_EQ(Draws(3, 1.5f, 0.4f), first);
  EXPECT_NE(Draws(4, 1.5f, 0.4f), first);
}

TEST_F(EnemyVariationTest, NoRangeMeansTheAuthoredSpotAndTimeAndASpreadBeyondOneStopsAtZero) {
  for (const EnemyVariationDraw& d : Draws(3, 0.f, 0.f)) {
    EXPECT_EQ(d.step, Vector3(0.f));
    EXPECT_EQ(d.reactTime, 0.5f);
  }
  for (const EnemyVariationDraw& d : Draws(3, 0.f, 5.f)) {
    EXPECT_GE(d.reactTime, 0.f);
    EXPECT_LE(d.reactTime, 1.f + 1e-6f);
  }
}

// A step never takes an enemy within a bomb's width of a building piece (a bomb wedged there is
// flung out): an enemy next to one keeps its authored spot, while a plain wall does not hold it.
TEST_F(EnemyVariationTest, AnEnemyBesideABuildingPieceKeepsItsSpot) {
  struct Case {
    const char* what;
    bool piece;          // a breakable building piece, or a plain box on the ground layer
    float gap;           // from the enemy's capsule to the box's face
    bool mayStep;
  };
  const Case cases[] = {
      {"building piece at 0.3 m", true, 0.3f, false},
      {"building piece at 1.5 m", true, 1.5f, true},
      {"plain box at 0.3 m", false, 0.3f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(3);
    EnterYard();
    const Vector3 spot{0, 0, 10};
    // A 2 m cube to the enemy's right, its near face c.gap beyond the test enemy's 0.4 m capsule; a
    // step of at most 0.2 m leaves the gap alone to decide.
    engine::GameObject& box = runtime->CreateGameObject("Box");
    box.SetLayer(Layer(c.piece ? "Building" : "Ground"));
    box.transform().SetPosition(spot + Vector3(0.4f + c.gap + 1.f, 1.f, 0.f));
    box.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
    box.AddComponent<engine::BoxCollider>().SetSize(Vector3(2.f));
    if (c.piece) box.AddComponent<BuildingFrag>();
    std::vector<Enemy*> enemies;
    for (int i = 0; i < 4; ++i) {
      Enemy& enemy = SpawnEnemy(spot);
      enemy.placementJitter = 0.2f;
      enemies.push_back(&enemy);
    }
    runtime->Step();
    int moved = 0;
    for (const Enemy* enemy : enemies) moved += enemy->transform().Position() != spot ? 1 : 0;
    EXPECT_EQ(moved > 0, c.mayStep) << moved << " of 4 moved";
  }
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace game
