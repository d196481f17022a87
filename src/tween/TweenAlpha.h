#pragma once

#include "platform/render/SpriteRenderer.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tween/TweenCore.h"
#include "tween/Tweenable.h"

namespace game {

// Fades its object: the alpha of the first target it has, in this order: canvas group, UI image,
// sprite renderer, UI text.
class TweenAlpha : public TweenCore<TweenAlpha, float, Tweenable> {
  GRENADIER_OBJECT(TweenAlpha, Tweenable)

 public:
  // The applied alpha is the value times the alpha the target had when this component was created.
  bool multiplier = false;
  bool activeWhenIn = false;
  bool disactiveWhenOut = false;
  bool destroyWhenOut = false;
  bool ignoreTimeScale = true;
  bool triggerOutWhenInComplete = false;

  TweenAlpha();
  void Awake() override;
  void Start() override;

  void SetState(bool value) override;
  void Switch();
  void SetValue(float value);
  float OriginValue() const { return originValue; }
  void OnInComplete();
  void OnOutComplete();

 private:
  engine::Ref<engine::CanvasGroup> canvasGroup;
  engine::Ref<engine::Image> image;
  engine::Ref<engine::SpriteRenderer> spriteRenderer;
  engine::Ref<engine::Text> text;
  float originValue = 0.f;
};

}  // namespace game
