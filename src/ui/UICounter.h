#pragma once

#include <string>

#include "audio/AudioData.h"
#include "platform/object/Component.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace game {

class TweenScale;

// Shows one count (with thousands separators) and pulses when it changes: the first scale tween on
// the text's object for a rise (with the rise sound), the second for a fall.
class UICounter : public engine::Component {
  GRENADIER_OBJECT(UICounter, engine::Component)

 public:
  engine::Ref<engine::Image> icon;
  engine::Ref<engine::Text> text;
  engine::Ref<AudioData> audioAdd;

  int Count() const { return count; }
  void SetCount(int value);

  void Awake() override;

  // The rise and fall pulses of a counter: the first and second scale tween on its text's object.
  static void FindPulses(const engine::Text* text, engine::Ref<TweenScale>& up, engine::Ref<TweenScale>& down);
  // Restarts the pulse for a change from `from` to `to`; true for a rise.
  static bool Pulse(int from, int to, const engine::Ref<TweenScale>& up, const engine::Ref<TweenScale>& down);
  static void Write(const engine::Ref<engine::Text>& text, std::string value);

 private:
  engine::Ref<TweenScale> tweenScale_up;
  engine::Ref<TweenScale> tweenScale_Down;
  int count = 0;
};

}  // namespace game
