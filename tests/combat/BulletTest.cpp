// Enemy bullets on the yard: what a plain shot does to the soldier, a loose body and a fragment,
// the explosive shot's falloff, the trail and explosion it leaves, and the lifetime of a miss.

#include "combat/CombatTestSupport.h"
#include "combat/EnemyBullet.h"
#include "destruction/BuildingFrag.h"
#include "fx/FXUtils.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace game {
namespace {
namespace GRENADIER_UNITY_ID {

using engine::Vector3;

class BulletTest : public combat_test::CombatTest {
 protected:
  void SetUp() override {
    Start(11);
    EnterYard();
    runtime->Step();
  }
  // A bullet of the shipped template flying from `from` towards `to`.
  EnemyBullet& Shoot(const Vector3& from, const Vector3& to) {
    engine::GameObject* original = runtime->content().LoadResource("Enemy Bullet");
    engine::GameObject& made = runtime->Instantiate(*original, from, engine::math::LookRotation(to - from));
    return *made.GetComponent<EnemyBullet>();
  }
  size_t FxCount() const { return gm->FxArea()->ChildCount(); }
};

TEST_F(BulletTest, APlainShotOnTheSoldierCostsExactlyItsDamageAndLeavesItsTrailAndExplosion) {
  const float before = soldier->HP();
  engine::Ref<EnemyBullet> bullet(&Shoot({0, 1, 8}, soldier->CenterPos()));
  const int damage = bullet->damage;
  ASSERT_TRUE(StepUntil([&] { return !bullet; }, 1.f));
  EXPECT_FLOAT_EQ(soldier->HP(), before - static_cast<float>(damage));
  // The trail and the explosion both went under the FX container.
  EXPECT_EQ(FxCount(), 2u);
  bool trail = false;
  for (size_t i = 0; i < gm->FxArea()->ChildCount(); ++i)
    if (gm->FxArea()->Child(i).Name() == "Trail") trail = true;
  EXPECT_TRUE(trail);
}

TEST_F(BulletTest, APlainShotPushesALooseBody) {
  engine::GameObject& crate = runtime->CreateGameObject("Crate");
  crate.transform().SetPosition({20, 1, 20});
  auto& body = crate.AddComponent<engine::Rigidbody>();
  body.SetUseGravity(false);
  crate.AddComponent<engine::BoxCollider>().SetSize(Vector3(0.6f));
  engine::Ref<EnemyBullet> bullet(&Shoot({20, 1, 15}, {20, 1, 20}));
  ASSERT_TRUE(StepUntil([&] { return !bullet; }, 1.f));
  runtime->Step();
  // The shot's own momentum is tiny (0.05 × 40); the push is a force of 500..1000.
  EXPECT_GT(glm::length(body.Velocity()), 3.f);
  EXPECT_FLOAT_EQ(soldier->HP(), soldier->CurrentMaxHP());
}

TEST_F(BulletTest, FragmentsAreHarmedOnlyByShotsWithBuildingDamage) {
  auto piece = [&](const Vector3& at) -> BuildingFrag& {
    engine::GameObject& o = runtime->CreateGameObject("Fragment");
    o.SetLayer(Layer("Building"));
    o.transform().SetPosition(at);
    o.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
    o.AddComponent<engine::BoxCollider>().SetSize(Vector3(1.f));
    return o.AddComponent<BuildingFrag>();
  };
  BuildingFrag& spared = piece({-20, 1, 20});
  BuildingFrag& hit = piece({20, 1, 20});
  engine::Ref<EnemyBullet> plain(&Shoot({-20, 1, 15}, {-20, 1, 20}));
  engine::Ref<EnemyBullet> heavy(&Shoot({20, 1, 15}, {20, 1, 20}));
  heavy->buildingDamage = 30;
  ASSERT_TRUE(StepUntil([&] { return !plain && !heavy; }, 1.f));
  EXPECT_EQ(spared.HP(), 100);
  EXPECT_EQ(hit.HP(), 70);
}

// An explosive shot hurts by area wherever it ends; the contact itself is handed over directly.
TEST_F(BulletTest, AnExplosiveShotCostsTheSoldierItsDamageFallingOffToNothingAtItsRadius) {
  struct Case {
    float distance;
    float loss;
  };
  const engine::Collision ground;
  for (const Case c : {Case{0.f, 20.f}, Case{2.f, 10.f}, Case{3.f, 5.f}, Case{4.f, 0.f}}) {
    soldier->SetHP(soldier->CurrentMaxHP());
    EnemyBullet& bullet = Shoot({c.distance, 0, 0}, {c.distance, 0, 1});
    bullet.explosive = true;
    bullet.radius = 4.f;
    bullet.damage = 20;
    bullet.OnCollisionEnter(ground);
    EXPECT_FLOAT_EQ(soldier->HP(), soldier->CurrentMaxHP() - c.loss) << "at " << c.distance;
    bullet.OnCollisionEnter(ground);  // a second contact is ignored
    EXPECT_FLOAT_EQ(soldier->HP(), soldier->CurrentMaxHP() - c.loss) << "at " << c.distance;
    runtime->Step();
  }
}

TEST_F(BulletTest, AShotThatHitsNothingIsRemovedAfterItsLifetime) {
  engine::Ref<EnemyBullet> bullet(&Shoot({30, 2, 30}, {30, 50, 31}));
  runtime->StepSeconds(4.9f);
  EXPECT_TRUE(bullet);
  runtime->StepSeconds(0.2f);
  EXPECT_FALSE(bullet);
  EXPECT_EQ(FxCount(), 0u) << "a miss leaves no explosion";
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace game
