#pragma once

#include "platform/math/Math.h"
#include "platform/object/Component.h"
#include "platform/services/Analytics.h"
#include "platform/services/EventBus.h"
#include "platform/ui/RectTransform.h"

namespace engine {
class Joystick;
}

namespace game {

class UICounter;
class UIHealthBarArea;
class UIHudArea;
class UIItemCollectTip;
class UIPage;
class UIPlayerLevel;
class UIPopTip;

// The UI root of a scene, on its canvas: the four pages, the counters and HUD areas, the page a scene
// opens with, the moves between scenes and the analytics progression events that go with them.
//
// A scene move is asked for once per scene: scene loads take effect at the next frame, so further
// requests of the same frame (two fingers on continue and buy) are ignored instead of advancing the
// saved level twice.
class UIGame : public engine::Component {
  GRENADIER_OBJECT(UIGame, engine::Component)

 public:
  static constexpr const char* kStartScene = "SC Start";
  static engine::Ref<UIGame> instance;

  engine::Ref<engine::RectTransform> areaAdapter;
  engine::Ref<UIPage> pageMenu;
  engine::Ref<UIPage> pageGame;
  engine::Ref<UIPage> pageUpgrade;
  engine::Ref<UIPage> pageFail;
  engine::Ref<UIPopTip> popTipNotification;
  engine::Ref<UIPopTip> popTipGeneral;
  engine::Ref<UIHudArea> areaHud;
  engine::Ref<UIHealthBarArea> areaHealthBar;
  engine::Ref<engine::Joystick> joystick;
  engine::Ref<UICounter> dogTagCounter;
  engine::Ref<UICounter> enemyCounter;
  engine::Ref<UIItemCollectTip> itemCollectTip;
  engine::Ref<UIPlayerLevel> playerLevel;
  engine::Vector2 adapterOffesetCommon{0.f, 0.f};
  engine::Vector2 adapterOffesetNotch{0.f, 0.f};

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // From the start scene: loads the saved level.
  void StartGame();
  // The level is finished: the upgrade page when some skill is affordable, else straight on.
  void ShowUpgradePage();
  // Advances the saved level and loads it, or the build's first scene after the last level.
  void OnContinueClick();
  void ShowFailPage();
  void OnRestartClick();
  void OnQuitClick();
  // Whether this scene's move has been asked for.
  bool IsLeaving() const { return leaving_; }

  // A world point as the main camera sees it, on this object's rect, relative to its centre (canvas
  // units; the depth is ignored). (0, 0) without a camera.
  engine::Vector2 WorldToCanvas(const engine::Vector3& worldPos) const;

  void OnDogTagAmountChanged();
  void OnEnemyCountChanged();

 private:
  // Marks the scene as being left; false when it already was.
  bool Leave();
  void SendProgression(engine::ProgressionStatus status) const;

  engine::ListenerHandle dogTagListener_ = 0;
  engine::ListenerHandle enemyListener_ = 0;
  bool leaving_ = false;
};

}  // namespace game
