#pragma once

// The parts of the in/out tween protocol that the tween components share. Each component keeps its
// own State write and completion steps (they differ member by member) and calls these for the rest.
// A component C offers: public `state`, `valueIn`, `valueOut`; SetValue(value), CurValue(), SetState,
// In, Out, ForceSetState, OnInComplete, OnOutComplete.

#include <functional>

#include "platform/object/Component.h"
#include "platform/runtime/Runtime.h"
#include "platform/tween/TweenSystem.h"

namespace game::tweening {

// A duration taken from an optional function, asked once when the transition starts.
using ExternalTime = std::function<float()>;

inline float DurationOf(const ExternalTime& external, float time) { return external ? external() : time; }

// Starts a transition of the component's value: from CurValue() at its first step toward `end`,
// every step written through SetValue, ending in OnInComplete (toward in) or OnOutComplete. The
// completion captures a flag, not a member pointer, so that it fits in the callback without a heap block.
template <class C, class V>
engine::Tween Play(C& self, const V& end, float duration, engine::Ease ease, float delay, bool ignoreTimeScale,
                   bool in) {
  return self.runtime()
      .tweens()
      .To(self, [&self]() -> V { return self.CurValue(); }, [&self](const V& v) { self.SetValue(v); }, end, duration)
      .SetEase(ease)
      .SetDelay(delay)
      .SetIgnoreTimeScale(ignoreTimeScale)
      .OnComplete([&self, in] { in ? self.OnInComplete() : self.OnOutComplete(); });
}

// The full transition to in: from the out value, whatever the current one.
template <class C>
void In(C& self) {
  if (self.state) return;
  self.SetValue(self.valueOut);
  self.SetState(true);
}

template <class C>
void Out(C& self) {
  if (!self.state) return;
  self.SetValue(self.valueIn);
  self.SetState(false);
}

// Sets the state and its value at once; a running transition keeps running.
template <class C>
void ForceSetState(C& self, bool state) {
  self.state = state;
  self.SetValue(state ? self.valueIn : self.valueOut);
}

template <class C>
void ForceIn(C& self) {
  self.ForceSetState(false);
  self.In();
}

template <class C>
void ForceOut(C& self) {
  self.ForceSetState(true);
  self.Out();
}

template <class C>
void Switch(C& self) {
  if (self.state) self.Out();
  else self.In();
}

// `current` with each axis whose mask flag is on replaced by origin + value (origin 0 outside relative mode).
template <glm::length_t N>
glm::vec<N, float> Masked(glm::vec<N, float> current, const glm::vec<N, float>& value,
                          const glm::vec<N, float>& origin, const glm::vec<N, bool>& mask) {
  for (glm::length_t i = 0; i < N; ++i)
    if (mask[i]) current[i] = origin[i] + value[i];
  return current;
}

// The start of the State write of the members that skip the transition on an inactive object:
// activeWhenIn activates the object; otherwise an inactive object takes the state's value at once.
// True when the transition is to run.
template <class C>
bool ShowOrJump(C& self, bool activeWhenIn) {
  if (activeWhenIn) {
    self.gameObject().SetActive(true);
    return true;
  }
  if (self.gameObject().ActiveInHierarchy()) return true;
  self.ForceSetState(self.state);
  return false;
}

// Destroys (at the end of the frame) and/or deactivates the object, as a transition to out may ask.
inline void Dismiss(engine::Component& self, bool destroy, bool deactivate) {
  if (destroy) self.runtime().Destroy(self.gameObject());
  if (deactivate) self.gameObject().SetActive(false);
}

}  // namespace game::tweening
