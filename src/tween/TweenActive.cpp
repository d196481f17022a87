/*
 * Delays a change of the object's active flag by running a timer tween toward 1 or 0. SetState
 * records the new state at once and restarts the timer, while the flag itself changes only in the
 * completion methods. ForceSetState changes both immediately and fires no event.
 */
#include "tween/TweenActive.h"

#include "platform/object/Reflection.h"
#include "tween/TweenProtocol.h"

namespace game {

GRENADIER_REFLECT(TweenActive) {
  type.Field("timeIn", &TweenActive::timeIn)
      .Field("timeOut", &TweenActive::timeOut)
      .Field("ignoreTimeScale", &TweenActive::ignoreTimeScale)
      .Field("onInComplete", &TweenActive::onInComplete)
      .Field("onOutComplete", &TweenActive::onOutComplete)
      .Field("state", &TweenActive::state)
      .Operation("Switch", &TweenActive::Switch);
}

// Adopts the flag the object already has, so no transition or event results from starting.
void TweenActive::Start() { state = gameObject().ActiveSelf(); }

void TweenActive::SetState(bool value) {
  if (value == state) return;
  state = value;
  tween.Kill();
  tween = tweening::Play(*this, value ? 1.f : 0.f, value ? timeIn : timeOut, engine::Ease::Linear, 0.f,
                         ignoreTimeScale, value);
}

void TweenActive::In() {
  if (!state) SetState(true);
}

void TweenActive::Out() {
  if (state) SetState(false);
}

void TweenActive::ForceSetState(bool value) {
  gameObject().SetActive(value);
  state = value;
}

void TweenActive::ForceIn() { tweening::ForceIn(*this); }
void TweenActive::ForceOut() { tweening::ForceOut(*this); }
void TweenActive::Switch() { tweening::Switch(*this); }

void TweenActive::OnInComplete() {
  state = true;
  // Listeners run while the object is still hidden.
  onInComplete.Invoke();
  gameObject().SetActive(true);
}

void TweenActive::OnOutComplete() {
  state = false;
  // Hidden before the listeners run, so a listener that activates the object again is not
  // overridden here.
  gameObject().SetActive(false);
  onOutComplete.Invoke();
}

}  // namespace game
