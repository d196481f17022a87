#pragma once

#include "platform/render/TextMesh.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tween/TweenCore.h"

namespace game {

// Colours every target its object has: UI text, world text, UI image. Every State write restarts the
// transition, also toward the state it is in; on an inactive object (without activeWhenIn) the
// state's colour is set at once instead.
class TweenColor : public TweenCore<TweenColor, engine::Color> {
  GRENADIER_OBJECT(TweenColor, engine::Component)

 public:
  // Activates the object when any transition starts, in or out.
  bool activeWhenIn = false;
  bool destroyWhenOut = false;
  bool disactiveWhenOut = false;
  bool ignoreTimeScale = true;
  // When set, the start state is never applied.
  bool ignoreStartState = false;

  TweenColor();
  void Start() override;

  void SetState(bool value);
  void Switch();
  // Apply valueIn or valueOut without changing the state.
  void SetValueIn() { SetValue(valueIn); }
  void SetValueOut() { SetValue(valueOut); }
  void SetValue(const engine::Color& value);
  // Targets, looked up on first use and again while absent.
  engine::Text* TextUI();
  engine::TextMesh* Text();
  engine::Image* Image();
  void OnInComplete();
  void OnOutComplete();

 private:
  engine::Ref<engine::Text> textUI;
  engine::Ref<engine::TextMesh> text;
  engine::Ref<engine::Image> image;
};

}  // namespace game
