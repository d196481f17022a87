#pragma once

// The pause page and the settings on it. Pausing is the time scale at 0, the same pause the social
// SDK's cover uses; while the page is open the scale is held at 0 every frame, so an uncover (focus
// back) does not resume the game under the page. The component also puts the stored sound, music and
// haptics settings onto each scene as it starts.
//
// A pause is offered only in a level that is still being played: not in the start scene, not once the
// level has been won or lost, not while the scene is being left.

#include "platform/object/Component.h"
#include "platform/ui/Text.h"

namespace game {

class UIButtonSwitch;
class UIPage;

class UIPause : public engine::Component {
  GRENADIER_OBJECT(UIPause, engine::Component)

 public:
  static engine::Ref<UIPause> instance;

  engine::Ref<UIPage> pagePause;
  engine::Ref<engine::GameObject> pauseButton;  // shown exactly while a pause is offered
  engine::Ref<UIButtonSwitch> switchSound;
  engine::Ref<UIButtonSwitch> switchMusic;
  engine::Ref<UIButtonSwitch> switchHaptics;
  engine::Ref<engine::Text> textLanguage;  // the current language's own name

  // Whether the registered pause page holds the game.
  static bool IsPaused();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  bool CanPause() const;
  bool IsOpen() const { return open_; }
  void Open();
  void OnResumeClick();
  void OnRestartClick();
  void OnQuitClick();
  // Stores the three switches' states as the settings (bound to the switches' On and Off).
  void OnSwitchChanged();
  // The next language of the list, at once.
  void OnLanguageClick();

 private:
  // Leaves the pause without a transition of its own when the scene is being left.
  void Close();
  void ShowSettings();

  bool open_ = false;
  bool syncing_ = false;
};

}  // namespace game
