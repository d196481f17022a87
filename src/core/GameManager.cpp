/*
 * Keeps a level's state and scene references and answers questions about its enemies. Awake
 * publishes the instance and sets up the social SDK; Start then loads the saved dog tags and
 * applies the debug level and experience. The enemy queries share AnyEnemy, which walks the
 * children of the enemy area and lets the callable decide when to stop. GameFinished and
 * GameFailed share isStop, so the first outcome wins and later calls do nothing.
 */
#include "core/GameManager.h"

#include <algorithm>

#include "combat/Enemy.h"
#include "combat/EnemyArea.h"
#include "core/DataManager.h"
#include "core/DogTagSaveData.h"
#include "core/Events.h"
#include "destruction/BuildingArea.h"
#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/SceneManager.h"
#include "platform/services/Analytics.h"
#include "platform/services/EventBus.h"
#include "platform/services/SocialSdk.h"
#include "player/Player.h"
#include "ui/UIGame.h"

namespace game {

GRENADIER_REFLECT(GameManager) {
  type.Field("player", &GameManager::player)
      .Field("villagerArea", &GameManager::villagerArea)
      .Field("resourceArea", &GameManager::resourceArea)
      .Field("itemArea", &GameManager::itemArea)
      .Field("buildingArea", &GameManager::buildingArea)
      .Field("enemyArea", &GameManager::enemyArea)
      .Field("portalObject", &GameManager::portalObject)
      .Field("debug_seasonTimeTotal", &GameManager::debug_seasonTimeTotal)
      .Field("debug_seasonTimeRemain", &GameManager::debug_seasonTimeRemain)
      .Field("debug_logAmount", &GameManager::debug_logAmount)
      .Field("debug_moneyAmount", &GameManager::debug_moneyAmount)
      .Field("debug_meatAmount", &GameManager::debug_meatAmount)
      .Field("debug_playerLevel", &GameManager::debug_playerLevel)
      .Field("debug_playerExp", &GameManager::debug_playerExp)
      .Field("debug_inWinter", &GameManager::debug_inWinter);
}

engine::Ref<GameManager> GameManager::instance;

namespace {

void ReportSdkInitialisation(engine::Runtime& runtime) {
  if (runtime.social().IsInitialized())
    runtime.social().ActivateApp();
  else
    runtime.log().Log("The social SDK failed to initialise; the game goes on without it");
}

void ApplyGameVisibility(engine::Runtime& runtime, bool isGameShown) {
  runtime.time().timeScale = isGameShown ? 1.f : 0.f;
}

}  // namespace

void GameManager::Awake() {
  instance = engine::Ref<GameManager>(this);
  engine::Runtime* rt = &runtime();
  // With the SDK already initialised, for instance by an earlier level, it is only activated and
  // no callbacks are registered again.
  if (rt->social().IsInitialized()) {
    rt->social().ActivateApp();
    return;
  }
  // The SDK keeps its callbacks for the whole run, past this scene and its manager, so they hold
  // the runtime (which owns the SDK) rather than this component.
  rt->social().Initialize([rt] { ReportSdkInitialisation(*rt); },
                          [rt](bool isGameShown) { ApplyGameVisibility(*rt, isGameShown); });
}

void GameManager::InitCallback() {
  ReportSdkInitialisation(runtime());
}

void GameManager::OnVisibilityChanged(bool isGameShown) {
  ApplyGameVisibility(runtime(), isGameShown);
}

void GameManager::Start() {
  runtime().analytics().Initialize();
  SetDogTagAmount(DogTagSaveData::Get());
  // Must come before the experience, because a change of level resets that to 0. With a new level
  // of 3 and 50 experience, the reverse order would end with 0.
  SetPlayerLevel(debug_playerLevel);
  SetPlayerExp(debug_playerExp);
}

void GameManager::SetDogTagAmount(int value) {
  // Stored before the event is sent, so a listener that asks this manager gets the new amount.
  dogTagAmount = value;
  runtime().events().Emit(Events::DOG_TAG_AMOUNT_CHANGED);
  DogTagSaveData::Set(value);
}

void GameManager::SetPlayerLevel(int value) {
  if (value == playerLevel) return;
  playerLevel = value;
  playerExp = 0;
}

engine::GameObject* GameManager::CachedChild(engine::Ref<engine::GameObject>& cache, const char* name) {
  if (engine::GameObject* cached = cache.Get()) return cached;
  // A failed search leaves the cache null, so the next call searches again and can find a child
  // added later.
  engine::GameObject* found = gameObject().FindChild(name);
  cache = engine::Ref<engine::GameObject>(found);
  return found;
}

engine::GameObject* GameManager::DebrisArea() {
  return CachedChild(debrisArea, "Debris Area");
}

engine::GameObject* GameManager::FxArea() {
  return CachedChild(fxArea, "FX Area");
}

void GameManager::SetPortalEnabled(bool value) {
  if (value == portalEnabled) return;
  portalEnabled = value;
  if (engine::GameObject* portal = portalObject.Get()) portal->SetActive(value);
}

// Passes living enemies to f in child order and stops at the first true. Callers that collect or
// count return false to see them all. The walk goes by index, so f must not remove children: with
// child 2 gone, the one after it would be skipped.
bool GameManager::AnyEnemy(const std::function<bool(Enemy&)>& f) const {
  const EnemyArea* area = enemyArea.Get();
  if (!area) return false;
  const engine::GameObject& container = area->gameObject();
  for (size_t i = 0; i < container.ChildCount(); ++i) {
    // A child without an Enemy is not an enemy: skipped.
    Enemy* enemy = container.Child(i).GetComponent<Enemy>();
    if (enemy && enemy->HP() > 0 && f(*enemy)) return true;
  }
  return false;
}

std::vector<Enemy*> GameManager::AllEnemys() const {
  std::vector<Enemy*> living;
  AnyEnemy([&](Enemy& e) {
    living.push_back(&e);
    return false;
  });
  return living;
}

int GameManager::LivingEnemyCount() const {
  int count = 0;
  AnyEnemy([&](Enemy&) {
    ++count;
    return false;
  });
  return count;
}

Enemy* GameManager::NearestEnemy() const {
  const Player* soldier = player.Get();
  if (!soldier) return nullptr;
  // One capture, so the callable fits the std::function without a heap block.
  struct Search {
    engine::Vector3 from;
    Enemy* nearest = nullptr;
    float best = 0.f;
  } search{soldier->transform().Position()};
  // The first of equally near ones, as a minimum over the list would give.
  AnyEnemy([&search](Enemy& e) {
    const float d = glm::length(e.transform().Position() - search.from);
    // The null test accepts the first enemy at any distance, so best needs no large starting
    // value.
    if (!search.nearest || d < search.best) {
      search.nearest = &e;
      search.best = d;
    }
    return false;
  });
  return search.nearest;
}

int GameManager::CurrentLevelIndex() const {
  const std::string& scene = runtime().scenes().GetActiveScene().Name();
  const auto& levels = DataManager::GlobalData().levelDatas;
  for (size_t i = 0; i < levels.size(); ++i)
    if (levels[i].sceneName == scene) return static_cast<int>(i);
  // A scene that is not in the campaign also gives 0, so callers cannot tell it from the first
  // level.
  return 0;
}

void GameManager::GameFinished() {
  if (isStop) return;
  isStop = true;
  if (UIGame* ui = UIGame::instance.Get()) ui->ShowUpgradePage();
}

void GameManager::GameFailed() {
  if (isStop) return;
  isStop = true;
  if (UIGame* ui = UIGame::instance.Get()) ui->ShowFailPage();
}

}  // namespace game
