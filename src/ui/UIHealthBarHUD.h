#pragma once

#include "ui/UIHealthBar.h"

namespace game {

class TweenAlpha;

// The world-anchored health bar over the soldier and each enemy: it fades in when shown and out
// again `showTime` seconds (scaled time) after it was last shown.
class UIHealthBarHUD : public UIHealthBar {
  GRENADIER_OBJECT(UIHealthBarHUD, UIHealthBar)

 public:
  float showTime = 2.f;

  bool IsShowed() const { return isShowed; }
  // Restarts the count and sets the fade tween's state to the value.
  void SetIsShowed(bool value);
  float Width() const { return width; }
  // Sets the bar rectangle's width, keeping its height.
  void SetWidth(float value);

  void Update() override;

 private:
  TweenAlpha* Fade();

  engine::Ref<TweenAlpha> tweenAlpha;
  float showTimer = 0.f;
  bool isShowed = false;
  float width = 300.f;
};

}  // namespace game
