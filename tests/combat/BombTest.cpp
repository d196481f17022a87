// Bombs on the yard: the fuse boundary, blast damage falloff for fragments and for enemies with the
// power skill, a blast that reaches nothing, impact bombs, and the explosion's push.

#include <vector>

#include "combat/Bomb.h"
#include "combat/BombData.h"
#include "combat/CombatTestSupport.h"
#include "combat/FXExplosion.h"
#include "core/SkillSaveData.h"
#include "destruction/BuildingFrag.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace game {
namespace {
namespace GRENADIER_UNITY_ID {

using engine::Vector3;

// Begin must run first in each test, as it creates the runtime and fills data. Tests then edit
// that one BombData, which MakeBomb hands to each bomb.
class BombTest : public combat_test::CombatTest {
 protected:
  void Begin(float frameDelta = 1.f / 60.f) {
    // The fixed seed makes random draws, such as the forces in the push test, repeat from run to
    // run.
    Start(3, frameDelta);
    EnterYard();
    std::vector<engine::ContentError> errors;
    data = dynamic_cast<BombData*>(runtime->content().LoadAsset("data/Bomb", errors));
    // A fatal assertion leaves only Begin, so the calling test would still go on with a null data.
    ASSERT_NE(data, nullptr);
  }
  Bomb& MakeBomb(const Vector3& position, bool thrown) {
    Bomb& bomb = *Spawn("Bomb", position).GetComponent<Bomb>();
    bomb.bombData = data;
    if (thrown) bomb.SetIsThrown(true);
    return bomb;
  }
  BuildingFrag& MakeFragment(const Vector3& position) {
    engine::GameObject& piece = runtime->CreateGameObject("Fragment");
    piece.SetLayer(Layer("Building"));
    piece.transform().SetPosition(position);
    // Kinematic pieces stay exactly where they are put, even where their boxes overlap, as those
    // at 3.9 and 3.99 do.
    piece.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
    piece.AddComponent<engine::BoxCollider>().SetSize(Vector3(0.2f));
    return piece.AddComponent<BuildingFrag>();
  }
  int Explosions() const {
    int count = 0;
    // Only root objects are looked at, so an explosion parented under another object would not be
    // counted.
    for (engine::GameObject* root : runtime->scenes().GetActiveScene().GetRootGameObjects())
      if (root->GetComponent<FXExplosion>()) ++count;
    return count;
  }
  BombData* data = nullptr;
};

// 0.25 s frames add up to exactly 3 after 12 of them.
TEST_F(BombTest, TheFuseFiresOnTheFirstFrameBeyondItsTimeNotAtIt) {
  Begin(0.25f);
  data->detonateTime = 3.f;
  // The Ref turns false once the bomb is destroyed, which a plain reference could not show.
  engine::Ref<Bomb> bomb(&MakeBomb({20, 0.3f, 20}, true));
  runtime->StepFrames(12);
  ASSERT_TRUE(bomb);
  EXPECT_FLOAT_EQ(bomb->Timer(), 3.f);
  EXPECT_EQ(Explosions(), 0);
  // The thirteenth frame takes the timer to 3.25, the first value beyond 3.
  runtime->Step();
  EXPECT_FALSE(bomb);
  EXPECT_EQ(Explosions(), 1);
}

TEST_F(BombTest, AnUnthrownBombNeverDetonates) {
  Begin();
  engine::Ref<Bomb> bomb(&MakeBomb({20, 1, 20}, false));
  // Without gravity the bomb hangs in place for the whole wait.
  bomb->GetComponent<engine::Rigidbody>()->SetUseGravity(false);
  runtime->StepSeconds(8.f);
  ASSERT_TRUE(bomb);
  EXPECT_EQ(bomb->Timer(), 0.f);
  EXPECT_EQ(Explosions(), 0);
}

TEST_F(BombTest, FragmentsLoseTheCeilingOfTheFalloffOfBuildingDamage) {
  Begin();
  data->radius = 6.f;
  data->buildingDamage = 50;
  data->buildingDamageRadius = 4.f;
  const Vector3 centre{20, 1, 20};
  struct Case {
    float distance;
    int damage;
  };
  // The loss is the ceiling of 50 * (1 - distance / 4): 3.9 gives 1.25, so 2, and 3.99 gives
  // 0.125, so 1. The pieces at 4 and 5 are inside the blast radius of 6 but get nothing, because
  // buildingDamageRadius ends at 4.
  const Case cases[] = {{0.f, 50}, {2.f, 25}, {3.9f, 2}, {3.99f, 1}, {4.f, 0}, {5.f, 0}, {7.f, 0}};
  std::vector<BuildingFrag*> pieces;
  for (const Case& c : cases) pieces.push_back(&MakeFragment(centre + Vector3(c.distance, 0, 0)));
  MakeBomb(centre, false).Explode();
  for (size_t i = 0; i < pieces.size(); ++i)
    EXPECT_EQ(pieces[i]->HP(), 100 - cases[i].damage) << "at " << cases[i].distance;
}

TEST_F(BombTest, EnemiesLoseDamageScaledByThePowerSkillAndTheirPivotsDistance) {
  Begin();
  // A skill of 0.25 raises the damage of 40 to 50. The enemy at the centre loses all of it, the
  // one at 3 of 6 units loses 25, and the one at 7 is out of reach.
  SkillSaveData::Set(SkillData::Type::Power, 0.25f);
  data->damage = 40.f;
  data->radius = 6.f;
  const Vector3 centre{20, 0, 20};
  Enemy& atCentre = SpawnEnemy(centre);
  Enemy& halfway = SpawnEnemy(centre + Vector3(3, 0, 0));
  Enemy& outside = SpawnEnemy(centre + Vector3(0, 0, 7));
  // Enemies have no health until their first frame fills it, so the blast has to wait for this
  // step.
  runtime->Step();
  ASSERT_EQ(atCentre.HP(), 100);
  MakeBomb(centre, false).Explode();
  EXPECT_EQ(atCentre.HP(), 50);
  EXPECT_EQ(halfway.HP(), 75);
  EXPECT_EQ(outside.HP(), 100);
}

TEST_F(BombTest, ABlastThatReachesNothingStillExplodesAndRemovesTheBomb) {
  Begin();
  // At a height of 60 the bomb is far above everything in the yard.
  engine::Ref<Bomb> bomb(&MakeBomb({0, 60, 0}, false));
  bomb->GetComponent<engine::Rigidbody>()->SetUseGravity(false);
  bomb->Explode();
  bomb->Explode();  // a second request in the same frame changes nothing
  runtime->Step();
  EXPECT_FALSE(bomb);
  EXPECT_EQ(Explosions(), 1);
}

TEST_F(BombTest, AnImpactBombExplodesOnItsFirstContactAndATimeBombDoesNot) {
  Begin();
  data->detonateType = BombData::DetonateType::Impact;
  engine::Ref<Bomb> impact(&MakeBomb({20, 2, 20}, true));
  // A fall from 2 units takes well under the 1.5 s allowed.
  EXPECT_TRUE(StepUntil([&] { return !impact; }, 1.5f));
  EXPECT_EQ(Explosions(), 1);

  // Both bombs read the same data, so the type is switched only after the impact bomb is gone.
  data->detonateType = BombData::DetonateType::Time;
  engine::Ref<Bomb> timed(&MakeBomb({-20, 2, 20}, true));
  runtime->StepSeconds(1.5f);
  // The timed bomb had the same 1.5 s to land, so its survival shows that contact did not set it
  // off; this needs a fuse longer than that.
  EXPECT_TRUE(timed);
}

TEST_F(BombTest, TheExplosionPushesEachBodyInReachWithItsOwnDrawFromTheForceRange) {
  Begin();
  auto body = [&](const Vector3& at) -> engine::Rigidbody& {
    engine::GameObject& o = runtime->CreateGameObject("Crate");
    o.transform().SetPosition(at);
    auto& rb = o.AddComponent<engine::Rigidbody>();
    // With gravity off, the push is the only source of velocity.
    rb.SetUseGravity(false);
    o.AddComponent<engine::SphereCollider>().SetRadius(0.1f);
    return rb;
  };
  const Vector3 centre{20, 1, 20};
  engine::Rigidbody& a = body(centre + Vector3(2, 0, 0));
  engine::Rigidbody& b = body(centre + Vector3(0, 0, 2));
  engine::Rigidbody& far = body(centre + Vector3(0, 0, 9));
  engine::GameObject& blast = runtime->CreateGameObject("Blast");
  blast.transform().SetPosition(centre);
  FXExplosion& push = blast.AddComponent<FXExplosion>();
  push.upward = 0.f;
  push.Explode();
  runtime->Step();
  // A force of f at 2 of 5 units acts with 0.6 f for one 0.02 s step on a unit mass.
  for (engine::Rigidbody* rb : {&a, &b}) {
    const float speed = glm::length(rb->Velocity());
    // The bounds come to 500 * 0.6 * 0.02 = 6 and 1000 * 0.6 * 0.02 = 12, each with a slack of
    // 0.05.
    EXPECT_GE(speed, 500.f * 0.6f * 0.02f - 0.05f);
    EXPECT_LE(speed, 1000.f * 0.6f * 0.02f + 0.05f);
  }
  // Both bodies are 2 units from the centre, so different speeds can only come from separate
  // draws.
  EXPECT_NE(glm::length(a.Velocity()), glm::length(b.Velocity()));
  EXPECT_EQ(far.Velocity(), Vector3(0.f));
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace game
