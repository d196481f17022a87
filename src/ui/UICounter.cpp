/*
 * Compares a new count with the stored one to choose a pulse and a sound, then writes the number.
 * The tween lookup, the comparison and the text write are static and work only on their arguments.
 */
#include "ui/UICounter.h"

#include "core/TextUtils.h"
#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "tween/TweenScale.h"

namespace game {

GRENADIER_REFLECT(UICounter) {
  type.Field("icon", &UICounter::icon).Field("text", &UICounter::text).Field("audioAdd", &UICounter::audioAdd);
}

void UICounter::FindPulses(const engine::Text* text, engine::Ref<TweenScale>& up, engine::Ref<TweenScale>& down) {
  if (!text) return;
  const std::vector<TweenScale*> tweens = text->gameObject().GetComponents<TweenScale>();
  // Component order decides the roles: with one tween only rises pulse, and with none both
  // references stay as they were.
  if (tweens.size() > 0) up = tweens[0];
  if (tweens.size() > 1) down = tweens[1];
}

bool UICounter::Pulse(int from, int to, const engine::Ref<TweenScale>& up, const engine::Ref<TweenScale>& down) {
  if (to > from) {
    if (TweenScale* pulse = up.Get()) pulse->ForceIn();
    return true;
  }
  if (to < from)
    if (TweenScale* pulse = down.Get()) pulse->ForceIn();
  return false;
}

void UICounter::Write(const engine::Ref<engine::Text>& text, std::string value) {
  if (engine::Text* t = text.Get()) t->SetText(std::move(value));
}

void UICounter::Awake() { FindPulses(text.Get(), tweenScale_up, tweenScale_Down); }

void UICounter::SetCount(int value) {
  // Needs the old count, so it runs before the store below: 5 to 8 pulses up with the sound, 8 to
  // 8 does neither.
  if (Pulse(count, value, tweenScale_up, tweenScale_Down))
    if (AudioData* audio = audioAdd.Get()) audio->Play();
  count = value;
  Write(text, TextUtils::Comma(value));
}

}  // namespace game
