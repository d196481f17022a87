/*
 * Sets up the yard for the combat tests and places boxes and enemies in it; Start must come first
 * because the helpers use runtime, and EnterYard before SpawnEnemy, which reads gm.
 */
#include "combat/CombatTestSupport.h"

#include "combat/EnemyArea.h"
#include "platform/physics/BoxCollider.h"

namespace combat_test {

engine::GameObject& CombatTest::Box(const std::string& name, const engine::Vector3& position,
                                    const engine::Vector3& size, const std::string& layer) {
  engine::GameObject& box = runtime->CreateGameObject(name);
  box.SetLayer(Layer(layer));
  box.transform().SetPosition(position);
  box.AddComponent<engine::BoxCollider>().SetSize(size);
  return box;
}

void CombatTest::EnterYard() {
  runtime->scenes().LoadScene("Yard");
  // One frame runs before the active scene and the manager are read.
  runtime->Step();
  ASSERT_EQ(runtime->scenes().GetActiveScene().Name(), "Yard") << LogText();
  gm = game::GameManager::instance.Get();
  ASSERT_NE(gm, nullptr);
  soldier = gm->player.Get();
  ASSERT_NE(soldier, nullptr);
}

game::Enemy& CombatTest::SpawnEnemy(const engine::Vector3& position, bool armed, float yawDegrees) {
  engine::GameObject& made = Spawn("Test Enemy", position, yawDegrees, &gm->enemyArea->transform());
  game::Enemy& enemy = *made.GetComponent<game::Enemy>();
  // The slot is cleared before the enemy's first frame, so it starts without a weapon.
  if (!armed) enemy.weaponSlot = nullptr;
  return enemy;
}

}  // namespace combat_test
