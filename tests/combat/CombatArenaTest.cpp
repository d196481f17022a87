// A whole fight in a small arena: the soldier stands still, throws at the enemies in turn, one of
// them behind a wall that hides it from the soldier's sight but not from its bombs; both die by
// bombs, their dog tags fly in through the collect area and are credited through the store, and the
// guide arrow opens the portal.

#include "combat/Bomb.h"
#include "combat/CombatTestSupport.h"
#include "combat/Enemy.h"
#include "core/Events.h"
#include "core/GameManager.h"
#include "platform/services/EventBus.h"
#include "platform/services/PreferenceStore.h"
#include "player/Item.h"
#include "player/Player.h"

namespace game {
namespace {
namespace GRENADIER_UNITY_ID {

class CombatArenaTest : public combat_test::CombatTest {};

TEST_F(CombatArenaTest, TwoEnemiesDieByBombsTheirTagsAreCreditedAndThePortalOpens) {
  Start(7);
  int enemyCountEvents = 0;
  int dogTagEvents = 0;
  runtime->events().StartListening(Events::ENEMY_COUNT_CHANGED, [&] { ++enemyCountEvents; });
  runtime->events().StartListening(Events::DOG_TAG_AMOUNT_CHANGED, [&] { ++dogTagEvents; });
  runtime->scenes().LoadScene("Combat Arena");
  runtime->Step();
  GameManager* gm = GameManager::instance.Get();
  ASSERT_NE(gm, nullptr) << LogText();
  Player* soldier = gm->player.Get();
  ASSERT_NE(soldier, nullptr);
  engine::GameObject* portal = gm->portalObject.Get();
  ASSERT_NE(portal, nullptr);

  // Filled at start: both count as living, so the portal is shut from the first frame.
  ASSERT_EQ(gm->AllEnemys().size(), 2u);
  runtime->Step();
  EXPECT_FALSE(portal->ActiveSelf());

  const bool bothDead = StepUntil([&] { return gm->AllEnemys().empty(); }, 30.f);
  ASSERT_TRUE(bothDead) << "living enemies left: " << gm->AllEnemys().size();
  EXPECT_GT(soldier->HP(), 0.f);
  EXPECT_EQ(enemyCountEvents, 2);

  // Each enemy drops 3 tags of ceil(10 / 3) = 4; all of them reach the soldier.
  const bool allCollected = StepUntil([&] { return gm->DogTagAmount() == 24; }, 10.f);
  EXPECT_TRUE(allCollected) << "dog tags: " << gm->DogTagAmount();
  EXPECT_EQ(runtime->prefs().GetInt("Coin", -1), 24);
  EXPECT_EQ(dogTagEvents, 1 + 6);  // the manager's start, then one per tag

  runtime->Step();
  EXPECT_TRUE(portal->ActiveSelf());
  EXPECT_FALSE(gm->IsStop());
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace game
