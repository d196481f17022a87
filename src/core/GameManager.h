#pragma once

#include <functional>
#include <vector>

#include "platform/object/Component.h"

namespace game {

class Player;
class Enemy;
class EnemyArea;
class BuildingArea;

// The one scene-wide manager of a level scene: the soldier, the enemies, the portal, the containers
// for spawned effects, debris and items, the running dog-tag amount, and the level's single end.
class GameManager : public engine::Component {
  GRENADIER_OBJECT(GameManager, engine::Component)

 public:
  static engine::Ref<GameManager> instance;

  engine::Ref<Player> player;
  engine::Ref<engine::GameObject> villagerArea;
  engine::Ref<engine::GameObject> resourceArea;
  engine::Ref<engine::GameObject> itemArea;
  engine::Ref<BuildingArea> buildingArea;
  engine::Ref<EnemyArea> enemyArea;
  engine::Ref<engine::GameObject> portalObject;
  int debug_seasonTimeTotal = 300;
  int debug_seasonTimeRemain = 250;
  int debug_logAmount = 100;
  int debug_moneyAmount = 75;
  int debug_meatAmount = 10;
  int debug_playerLevel = 1;
  int debug_playerExp = 15;
  bool debug_inWinter = false;

  void Awake() override;
  void Start() override;

  int DogTagAmount() const { return dogTagAmount; }
  // Stores, emits "dog_tag_amount_changed", then saves "Coin" - also for an unchanged value.
  void SetDogTagAmount(int value);
  int PlayerLevel() const { return playerLevel; }
  // A different level resets PlayerExp to 0.
  void SetPlayerLevel(int value);
  int PlayerExp() const { return playerExp; }
  void SetPlayerExp(int value) { playerExp = value; }

  // The direct children named "Debris Area" and "FX Area", cached while they exist; null when
  // there is none.
  engine::GameObject* DebrisArea();
  engine::GameObject* FxArea();

  // Shows or hides the portal when the value changes. The state starts as shown without touching
  // the portal, so a first write of true leaves it as the scene placed it.
  void SetPortalEnabled(bool value);

  // The enemy area's direct children whose Enemy has hp above 0, in child order.
  std::vector<Enemy*> AllEnemys() const;
  // The same enemies one by one, without making a list (the per-frame callers): f for each until it
  // returns true; whether one did.
  bool AnyEnemy(const std::function<bool(Enemy&)>& f) const;
  int LivingEnemyCount() const;
  // The living enemy nearest to the soldier (object positions), or null.
  Enemy* NearestEnemy() const;
  // Index in GlobalData::levelDatas of the first level named like the active scene; 0 for none.
  int CurrentLevelIndex() const;

  bool IsStop() const { return isStop; }
  // End the level once: whichever of the two comes first opens its page, the other is ignored.
  void GameFinished();
  void GameFailed();

  // Handed to the social SDK: its initialisation result, and whether it covers the game (the time
  // scale is 0 while it does).
  void InitCallback();
  void OnVisibilityChanged(bool isGameShown);

 private:
  engine::GameObject* CachedChild(engine::Ref<engine::GameObject>& cache, const char* name);

  int playerLevel = 0;
  int playerExp = 0;
  int dogTagAmount = 0;
  engine::Ref<engine::GameObject> debrisArea;
  engine::Ref<engine::GameObject> fxArea;
  bool portalEnabled = true;
  bool isStop = false;
};

}  // namespace game
