#pragma once

#include "platform/object/Component.h"

namespace game {

class TweenAlpha;
class TweenScale;

// The ripple shown where the screen is touched.
class UIClickCircle : public engine::Component {
  GRENADIER_OBJECT(UIClickCircle, engine::Component)

 public:
  engine::Ref<TweenAlpha> tweenAlpha;
  engine::Ref<TweenScale> tweenScale;

  // Restarts from its out look and plays its in transition.
  void Show();
};

}  // namespace game
