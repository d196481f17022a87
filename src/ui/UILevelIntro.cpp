/*
 * Announces a level when its scene starts and runs the one-time hint of the first level. Start
 * queues the level message and decides whether the hint appears; Update then counts its time and
 * ends it through HideHint. The state they share is hintShownFor_, the seconds the hint has been
 * up, or a negative value for none.
 */
#include "ui/UILevelIntro.h"

#include "core/GameManager.h"
#include "platform/input/Joystick.h"
#include "platform/object/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"
#include "ui/GameSettings.h"
#include "ui/PopTipContent.h"
#include "ui/UIGame.h"
#include "ui/UIPause.h"
#include "ui/UIPopTip.h"

namespace game {

GRENADIER_REFLECT(UILevelIntro) {
  type.Field("hint", &UILevelIntro::hint)
      .Field("hintTime", &UILevelIntro::hintTime)
      .Field("hintMinTime", &UILevelIntro::hintMinTime);
}

void UILevelIntro::Start() {
  // Switched off before the early returns, so a hint left active in the scene does not stay on in
  // later levels.
  if (engine::GameObject* h = hint.Get()) h->SetActive(false);
  const GameManager* manager = GameManager::instance.Get();
  if (!manager || runtime().scenes().GetActiveScene().Name() == UIGame::kStartScene) return;
  const int level = manager->CurrentLevelIndex();
  // The index counts from 0 and the message from 1: index 0 announces level 1.
  if (const UIGame* ui = UIGame::instance.Get())
    if (UIPopTip* column = ui->popTipGeneral.Get())
      column->Add(PopTipType::Level, std::make_shared<const PopTipContent>(PopTipContent::Level(level + 1)));
  if (level != 0 || GameSettings::FirstHintShown()) return;
  if (engine::GameObject* h = hint.Get()) {
    h->SetActive(true);
    hintShownFor_ = 0.f;
    GameSettings::SetFirstHintShown();
  }
}

void UILevelIntro::Update() {
  if (!HintShowing()) return;
  hintShownFor_ += runtime().time().deltaTime;
  const UIGame* ui = UIGame::instance.Get();
  const engine::Joystick* stick = ui ? ui->joystick.Get() : nullptr;
  const bool dragged = stick && stick->IsPressed();
  // A page over the level (won, lost, paused) takes the screen: the hint would cover its buttons.
  const GameManager* manager = GameManager::instance.Get();
  // Without a manager the level counts as covered, which ends the hint.
  const bool covered = !manager || manager->IsStop() || UIPause::IsPaused();
  // With the default times, a drag at 1 s changes nothing, one at 1.5 s or later ends the hint,
  // and without a drag it goes at 6 s.
  if (covered || hintShownFor_ >= hintTime || (dragged && hintShownFor_ >= hintMinTime)) HideHint();
}

void UILevelIntro::HideHint() {
  hintShownFor_ = -1.f;
  if (engine::GameObject* h = hint.Get()) h->SetActive(false);
}

}  // namespace game
