/*
 * Pauses a level by holding the time scale at 0 and lets the player change settings meanwhile. The
 * state behind it is open_: Open sets it, Close clears it and puts the scale back to 1, and Update
 * keeps the scale and the pause button in step with it. Resume, restart and quit go through Close
 * before anything else happens. Settings pass both ways: ShowSettings puts the stored values on
 * the switches, and OnSwitchChanged stores what the switches say.
 */
#include "ui/UIPause.h"

#include <utility>

#include "core/GameManager.h"
#include "core/TextUtils.h"
#include "platform/input/Input.h"
#include "platform/object/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"
#include "platform/ui/Image.h"
#include "ui/GameSettings.h"
#include "ui/UIButtonSwitch.h"
#include "ui/UIGame.h"
#include "ui/UIPage.h"

namespace game {

GRENADIER_REFLECT(UIPause) {
  type.Field("pagePause", &UIPause::pagePause)
      .Field("pauseButton", &UIPause::pauseButton)
      .Field("switchSound", &UIPause::switchSound)
      .Field("switchMusic", &UIPause::switchMusic)
      .Field("switchHaptics", &UIPause::switchHaptics)
      .Field("textLanguage", &UIPause::textLanguage)
      .Operation("Open", &UIPause::Open)
      .Operation("OnResumeClick", &UIPause::OnResumeClick)
      .Operation("OnRestartClick", &UIPause::OnRestartClick)
      .Operation("OnQuitClick", &UIPause::OnQuitClick)
      .Operation("OnSwitchChanged", &UIPause::OnSwitchChanged)
      .Operation("OnLanguageClick", &UIPause::OnLanguageClick);
}

engine::Ref<UIPause> UIPause::instance;

namespace {

const engine::Color kSwitchOn(0.3f, 0.75f, 0.35f, 1.f);
const engine::Color kSwitchOff(0.45f, 0.45f, 0.5f, 1.f);

// The switch's look follows its state: its colour, and "On" or "Off" on its first text.
void ShowSwitch(UIButtonSwitch* button) {
  if (!button) return;
  if (auto* image = button->GetComponent<engine::Image>()) image->SetColor(button->State() ? kSwitchOn : kSwitchOff);
  if (auto* caption = button->GetComponentInChildren<engine::Text>())
    caption->SetText(TextUtils::Loc(button->State() ? "Switch On" : "Switch Off"));
}

}  // namespace

// False when no pause component is registered, so callers need no check of their own.
bool UIPause::IsPaused() {
  const UIPause* pause = instance.Get();
  return pause && pause->IsOpen();
}

void UIPause::Awake() { instance = engine::Ref<UIPause>(this); }

void UIPause::Start() {
  GameSettings::ApplyAudioAndHaptics();
  // Deactivated directly rather than through Out, so no sound or event goes off as the scene
  // starts.
  if (UIPage* page = pagePause.Get()) page->gameObject().SetActive(false);
  if (engine::GameObject* button = pauseButton.Get()) button->SetActive(CanPause());
}

// The time scale belongs to the runtime, so without this the next scene could start frozen.
void UIPause::OnDestroy() {
  // A pause never outlives its scene.
  if (open_) runtime().time().SetTimeScale(1.f);
}

bool UIPause::CanPause() const {
  if (runtime().scenes().GetActiveScene().Name() == UIGame::kStartScene) return false;
  const GameManager* manager = GameManager::instance.Get();
  const UIGame* ui = UIGame::instance.Get();
  // A missing manager refuses the pause, but a missing UIGame does not: it only matters here for
  // telling that the scene is being left.
  return manager && !manager->IsStop() && !(ui && ui->IsLeaving());
}

void UIPause::Update() {
  if (open_) runtime().time().SetTimeScale(0.f);
  // Escape works as a toggle. Open makes its own CanPause check, so none is needed here.
  if (runtime().input().GetKeyDown(engine::KeyCode::Escape)) {
    if (open_) OnResumeClick();
    else Open();
  }
  if (engine::GameObject* button = pauseButton.Get()) {
    const bool offered = !open_ && CanPause();
    // Compared first, so SetActive is called on a change and not every frame.
    if (button->ActiveSelf() != offered) button->SetActive(offered);
  }
}

void UIPause::Open() {
  if (open_ || !CanPause()) return;
  open_ = true;
  runtime().time().SetTimeScale(0.f);
  if (engine::GameObject* button = pauseButton.Get()) button->SetActive(false);
  // The scale is already 0 and the page waits in scaled time, so it needs a delayIn of 0 to come
  // in.
  if (UIPage* page = pagePause.Get()) page->In();
  ShowSettings();
}

void UIPause::Close() {
  if (!open_) return;
  open_ = false;
  runtime().time().SetTimeScale(1.f);
}

void UIPause::OnResumeClick() {
  if (!open_) return;
  // Closed before the page goes out, because the waits in Out need the time scale running again.
  Close();
  if (UIPage* page = pagePause.Get()) page->Out();
}

void UIPause::OnRestartClick() {
  if (!open_) return;
  // The scale is back at 1 before the restart is handed on, and the page is left as it is.
  Close();
  if (UIGame* ui = UIGame::instance.Get()) ui->OnRestartClick();
}

void UIPause::OnQuitClick() {
  if (!open_) return;
  Close();
  if (UIGame* ui = UIGame::instance.Get()) ui->OnQuitClick();
}

void UIPause::OnSwitchChanged() {
  // Set while ShowSettings moves the switches; storing then would read switches that are not all
  // up to date yet.
  if (syncing_) return;
  // A setter is called only where switch and setting differ, so one click stores one setting.
  // Missing switches are skipped.
  if (const UIButtonSwitch* s = switchSound.Get(); s && s->State() != GameSettings::Sound()) GameSettings::SetSound(s->State());
  if (const UIButtonSwitch* s = switchMusic.Get(); s && s->State() != GameSettings::Music()) GameSettings::SetMusic(s->State());
  if (const UIButtonSwitch* s = switchHaptics.Get(); s && s->State() != GameSettings::Haptics())
    GameSettings::SetHaptics(s->State());
  ShowSettings();
}

void UIPause::OnLanguageClick() {
  // The remainder wraps the last language to the first: with 3 languages, index 2 gives (2 + 1) %
  // 3 = 0.
  GameSettings::SetLanguageIndex((GameSettings::LanguageIndex() + 1) % GameSettings::kLanguageCount);
  ShowSettings();
}

void UIPause::ShowSettings() {
  // Setting a switch raises its On or Off list, which is bound to OnSwitchChanged: not a change then.
  syncing_ = true;
  const std::pair<UIButtonSwitch*, bool> switches[] = {{switchSound.Get(), GameSettings::Sound()},
                                                       {switchMusic.Get(), GameSettings::Music()},
                                                       {switchHaptics.Get(), GameSettings::Haptics()}};
  for (const auto& [button, on] : switches) {
    if (!button) continue;
    // The state is set only on a difference, but the look is redrawn every time, as the caption
    // also depends on the language.
    if (button->State() != on) button->SetState(on);
    ShowSwitch(button);
  }
  syncing_ = false;
  if (engine::Text* text = textLanguage.Get()) text->SetText(TextUtils::Loc("Language Name"));
}

}  // namespace game
