#pragma once

#include "platform/object/Component.h"

namespace game {

// Base of the tween components callers drive without knowing which property they animate. The
// logical state is in (true) or out (false); writing it starts the transition to that state.
class Tweenable : public engine::Component {
  GRENADIER_OBJECT(Tweenable, engine::Component)

 public:
  virtual bool State() const = 0;
  virtual void SetState(bool value) = 0;
  // The full transition to in (from the out value); nothing when already in.
  virtual void In() = 0;
  virtual void Out() = 0;
  // Jump to the other end, then the full transition, whatever the state.
  virtual void ForceIn() = 0;
  virtual void ForceOut() = 0;
};

}  // namespace game
