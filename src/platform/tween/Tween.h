#pragma once

#include <cstdint>
#include <functional>

#include "platform/tween/Ease.h"

namespace engine {

class TweenSystem;

// A handle to one tween of the TweenSystem. Holding it after the tween has ended is fine: it then
// refers to nothing and its operations do nothing. The settings apply to a tween that has not made its
// first step yet; they are meant to be chained right after TweenSystem::To. A handle belongs to its
// Runtime's TweenSystem and must not be used after that Runtime is gone (components holding one are
// destroyed with their scenes, before it).
class Tween {
 public:
  Tween() = default;

  // Created, and neither completed nor killed yet.
  bool IsActive() const;

  Tween& SetEase(Ease ease);
  // Seconds (in the tween's own time base) before the first step.
  Tween& SetDelay(float seconds);
  // Unscaled time keeps running while the game's time scale is 0.
  Tween& SetIgnoreTimeScale(bool ignoreTimeScale);
  // Called once, after the last step.
  Tween& OnComplete(std::function<void()> callback);
  // Stops the tween where it is; its completion callback is not called. No effect once it has ended.
  void Kill();

 private:
  friend class TweenSystem;
  Tween(TweenSystem* system, std::uint32_t slot, std::uint32_t generation)
      : system_(system), slot_(slot), generation_(generation) {}

  TweenSystem* system_ = nullptr;
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;
};

}  // namespace engine
