#pragma once

#include "platform/object/Component.h"
#include "platform/ui/Text.h"

namespace game {

class TweenScale;

// Shows a life count; the life icon pulses when a life is lost.
class UILifeCounter : public engine::Component {
  GRENADIER_OBJECT(UILifeCounter, engine::Component)

 public:
  engine::Ref<engine::Text> text;
  engine::Ref<TweenScale> icon;

  int Count() const { return count; }
  void SetCount(int value);

 private:
  int count = 0;
};

}  // namespace game
