/*
 * Runs a scene's pages, counters and scene changes. Awake publishes the instance and subscribes to
 * the bus; Start hides the pages, opens one and fills the enemy counter, and later bus events
 * refresh the counters. StartGame, OnContinueClick, OnRestartClick and OnQuitClick share the
 * leaving_ flag, so only the first to set it loads a scene. Nothing here clears that flag again.
 */
#include "ui/UIGame.h"

#include <string>

#include "combat/Enemy.h"
#include "core/CameraManager.h"
#include "core/DataManager.h"
#include "core/Events.h"
#include "core/GameManager.h"
#include "core/LevelSaveData.h"
#include "platform/input/Joystick.h"
#include "platform/object/Reflection.h"
#include "platform/render/Camera.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/SceneManager.h"
#include "platform/services/Analytics.h"
#include "ui/UICounter.h"
#include "ui/UIHealthBarArea.h"
#include "ui/UIHudArea.h"
#include "ui/UIItemCollectTip.h"
#include "ui/UIPage.h"
#include "ui/UIPlayerLevel.h"
#include "ui/UIPopTip.h"

namespace game {

GRENADIER_REFLECT(UIGame) {
  type.Field("areaAdapter", &UIGame::areaAdapter)
      .Field("pageMenu", &UIGame::pageMenu)
      .Field("pageGame", &UIGame::pageGame)
      .Field("pageUpgrade", &UIGame::pageUpgrade)
      .Field("pageFail", &UIGame::pageFail)
      .Field("popTipNotification", &UIGame::popTipNotification)
      .Field("popTipGeneral", &UIGame::popTipGeneral)
      .Field("areaHud", &UIGame::areaHud)
      .Field("areaHealthBar", &UIGame::areaHealthBar)
      .Field("joystick", &UIGame::joystick)
      .Field("dogTagCounter", &UIGame::dogTagCounter)
      .Field("enemyCounter", &UIGame::enemyCounter)
      .Field("itemCollectTip", &UIGame::itemCollectTip)
      .Field("playerLevel", &UIGame::playerLevel)
      .Field("adapterOffesetCommon", &UIGame::adapterOffesetCommon)
      .Field("adapterOffesetNotch", &UIGame::adapterOffesetNotch)
      .Operation("StartGame", &UIGame::StartGame)
      .Operation("OnContinueClick", &UIGame::OnContinueClick)
      .Operation("OnRestartClick", &UIGame::OnRestartClick)
      .Operation("OnQuitClick", &UIGame::OnQuitClick);
}

engine::Ref<UIGame> UIGame::instance;

namespace {

int LivingEnemies() {
  const GameManager* manager = GameManager::instance.Get();
  return manager ? manager->LivingEnemyCount() : 0;
}

}  // namespace

void UIGame::Awake() {
  instance = engine::Ref<UIGame>(this);
  engine::EventBus& bus = runtime().events();
  const engine::Ref<UIGame> self(this);
  // The listeners capture a Ref rather than a bare this and check it on each call, so an event
  // that finds the object gone does nothing.
  dogTagListener_ = bus.StartListening(
      Events::DOG_TAG_AMOUNT_CHANGED, [self] { if (UIGame* ui = self.Get()) ui->OnDogTagAmountChanged(); }, "");
  enemyListener_ = bus.StartListening(
      Events::ENEMY_COUNT_CHANGED, [self] { if (UIGame* ui = self.Get()) ui->OnEnemyCountChanged(); }, "");
}

void UIGame::OnDestroy() {
  runtime().events().StopListening(dogTagListener_);
  runtime().events().StopListening(enemyListener_);
}

void UIGame::Start() {
  // The pages are all switched off before one is opened, so a page left active in the scene does
  // not show beside it.
  for (const engine::Ref<UIPage>* page : {&pageMenu, &pageGame, &pageUpgrade, &pageFail})
    if (UIPage* p = page->Get()) p->gameObject().SetActive(false);
  const bool startScene = runtime().scenes().GetActiveScene().Name() == kStartScene;
  if (UIPage* first = (startScene ? pageMenu : pageGame).Get()) first->In();
  // The enemy count is read here without waiting for an event; this class sets the dog tag counter
  // only in its event handler.
  if (UICounter* counter = enemyCounter.Get()) counter->SetCount(LivingEnemies());
}

void UIGame::OnDogTagAmountChanged() {
  const GameManager* manager = GameManager::instance.Get();
  // Without a manager the old number stays, whereas the enemy counter falls to 0.
  if (UICounter* counter = dogTagCounter.Get(); counter && manager) counter->SetCount(manager->DogTagAmount());
}

void UIGame::OnEnemyCountChanged() {
  if (UICounter* counter = enemyCounter.Get()) counter->SetCount(LivingEnemies());
}

bool UIGame::Leave() {
  if (leaving_) return false;
  leaving_ = true;
  return true;
}

void UIGame::SendProgression(engine::ProgressionStatus status) const {
  runtime().analytics().ProgressionEvent(status, runtime().scenes().GetActiveScene().Name());
}

void UIGame::StartGame() {
  if (leaving_) return;
  // Read before Leave(): if the lookup throws, leaving_ is still false and a later press can try
  // again.
  const std::string scene = LevelSaveData::CurrentLevel().sceneName;  // may refuse a build without levels
  Leave();
  runtime().scenes().LoadScene(scene);
  SendProgression(engine::ProgressionStatus::Start);
}

// Reports completion, then opens the page as soon as one skill type has a price at this level that
// the dog tags cover; a type without a price is passed over. With 60 tags, prices of 50 and 80
// open the page, while 70 and 80 go straight to OnContinueClick.
void UIGame::ShowUpgradePage() {
  SendProgression(engine::ProgressionStatus::Complete);
  const GameManager* manager = GameManager::instance.Get();
  const int level = manager ? manager->CurrentLevelIndex() : 0;
  const int amount = manager ? manager->DogTagAmount() : 0;
  const GlobalData& global = DataManager::GlobalData();
  for (int t = 0; t < SkillData::kTypeCount; ++t) {
    const std::optional<int> price = global.SkillPrice(static_cast<SkillData::Type>(t), level);
    if (price && *price <= amount) {
      if (UIPage* page = pageUpgrade.Get()) page->In();
      return;
    }
  }
  OnContinueClick();
}

void UIGame::OnContinueClick() {
  // The flag is taken before NextLevel(), because that call advances the saved level and a second
  // click must not advance it again.
  if (!Leave()) return;
  if (const std::optional<LevelData> next = LevelSaveData::NextLevel()) {
    runtime().scenes().LoadScene(next->sceneName);
  } else {
    // With no next level the save is cleared before scene 0 loads, so the finished run is not
    // carried on from there.
    LevelSaveData::Clear();
    runtime().scenes().LoadScene(0);
  }
  SendProgression(engine::ProgressionStatus::Start);
}

void UIGame::ShowFailPage() {
  if (UIPage* page = pageFail.Get()) page->In();
  SendProgression(engine::ProgressionStatus::Fail);
}

void UIGame::OnRestartClick() {
  // Keeps the order of StartGame, with the scene name fetched before the flag is set, but sends no
  // progression event.
  if (leaving_) return;
  const std::string scene = LevelSaveData::CurrentLevel().sceneName;
  Leave();
  runtime().scenes().LoadScene(scene);
}

void UIGame::OnQuitClick() {
  if (!Leave()) return;
  runtime().scenes().LoadScene(0);
}

engine::Vector2 UIGame::WorldToCanvas(const engine::Vector3& worldPos) const {
  const CameraManager* cameras = CameraManager::instance.Get();
  const engine::Camera* camera = cameras ? cameras->main.Get() : nullptr;
  if (!camera) return engine::Vector2(0.f);
  const engine::Vector3 viewport = camera->WorldToViewportPoint(worldPos);
  const auto* rect = GetComponent<engine::RectTransform>();
  const engine::Vector2 size = rect ? rect->RectSize() : engine::Vector2(0.f);
  // Shifts the viewport's 0 to 1 range so that the rect's centre is the origin: on a 1000 by 600
  // rect, (0.75, 0.5) gives (250, 0). Without a rect the size is zero and so is the result.
  return {viewport.x * size.x - 0.5f * size.x, viewport.y * size.y - 0.5f * size.y};
}

}  // namespace game
