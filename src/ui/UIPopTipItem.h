#pragma once

#include <memory>

#include "audio/AudioData.h"
#include "platform/object/Component.h"
#include "platform/ui/Text.h"
#include "ui/PopTipContent.h"
#include "ui/PopTipType.h"

namespace game {

class TweenAlpha;
class TweenPosition;
class TweenScale;
class UIPopTip;

// One pooled message of a pop-tip column, moved from pose to pose by its own alpha, position and
// scale tweens. Content and kind are virtual so a message class can show content its own way.
class UIPopTipItem : public engine::Component {
  GRENADIER_OBJECT(UIPopTipItem, engine::Component)

 public:
  engine::Ref<engine::Text> text;
  engine::Ref<AudioData> audioIn;
  int step = 0;
  bool isActive = false;

  virtual std::shared_ptr<const PopTipContent> Value() const { return value; }
  virtual void SetValue(std::shared_ptr<const PopTipContent> content);
  // The kind (`Type()` is the reflection's type of every object).
  virtual PopTipType TipType() const { return type; }
  virtual void SetType(PopTipType kind);

  // Places it, invisible, at pose 0.
  void Reset();
  // Moves it from its pose to the next over the column's timeStep.
  void Step();
  // Fades it where it stands.
  void Out();
  void UpdateContent();

  void Awake() override;
  void Update() override;

 protected:
  std::shared_ptr<const PopTipContent> value;

 private:
  UIPopTip* Column();

  engine::Ref<UIPopTip> popTip;
  engine::Ref<TweenAlpha> tweenAlpha;
  engine::Ref<TweenScale> tweenScale;
  engine::Ref<TweenPosition> tweenPosition;
  float stayTimer = 0.f;
  PopTipType type = PopTipType::None;
};

}  // namespace game
